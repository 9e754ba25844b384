// The namespace of named events, mutexes and semaphores.
//
// Each process keeps one object per name (the table below); named mutexes and semaphores are
// also shared with the user's other processes (platform/posix/shared_sync.h), named events
// only within the process.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/posix/wait_core.h"

namespace kvx::platform {

// Finds the object of that name, or makes one with `make` and publishes it under the name.
// existed tells which happened. Null when `make` gives null.
std::shared_ptr<Waitable> findOrCreateNamed(const std::string& name,
                                            const std::function<std::shared_ptr<Waitable>()>& make,
                                            bool* existed);
std::shared_ptr<Waitable> findNamed(const std::string& name);
// Called by a named object's destructor.
void forgetName(const std::string& name, const Waitable* object);

// Checks a caller's name: null or "" is no name; the "Global\" and "Local\" prefixes name the
// one namespace of the user. False (last error set) for a name that cannot be used.
bool normaliseObjectName(LPCSTR name, std::string* out);

// Makes the object of a kind for a name this process does not know yet ("" for an unnamed
// one). With create false it only opens what another process made (null with
// ERROR_FILE_NOT_FOUND when there is none). Sets *existed when another process had made the
// object, and *error (with a null result) when it fails.
template <class T>
using NamedMaker = std::function<std::shared_ptr<T>(const std::string& name, bool create,
                                                    bool* existed, DWORD* error)>;

// Shared by the Create*A functions of the named kinds: creates or opens, checking the kind.
// Sets the last error to ERROR_ALREADY_EXISTS or ERROR_SUCCESS on success.
template <class T>
HANDLE createNamedHandle(LPCSTR name, const NamedMaker<T>& make, bool* existed);
template <class T>
HANDLE openNamedHandle(LPCSTR name, const NamedMaker<T>& make);

}  // namespace kvx::platform

#include "platform/posix/object_names_inl.h"
