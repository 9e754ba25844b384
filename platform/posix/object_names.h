// The namespace of named events, mutexes and semaphores in this process.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/posix/wait_core.h"

namespace kvx::platform {

// Finds the object of that name, or makes one with `make` and publishes it under the name.
// existed tells which happened. Null when out of memory (last error set by the caller).
std::shared_ptr<Waitable> findOrCreateNamed(const std::string& name,
                                            const std::function<std::shared_ptr<Waitable>()>& make,
                                            bool* existed);
std::shared_ptr<Waitable> findNamed(const std::string& name);
// Called by a named object's destructor.
void forgetName(const std::string& name, const Waitable* object);

// Checks a caller's name: null or "" is no name; the "Global\" and "Local\" prefixes name the
// one namespace of the process. False (last error set) for a name that cannot be used.
bool normaliseObjectName(LPCSTR name, std::string* out);

// Shared by the Create*A functions of the named kinds: creates or opens, checking the kind.
// Sets the last error to ERROR_ALREADY_EXISTS or ERROR_SUCCESS on success.
template <class T>
HANDLE createNamedHandle(LPCSTR name, const std::function<std::shared_ptr<T>()>& make,
                         bool* existed);
template <class T>
HANDLE openNamedHandle(LPCSTR name);

}  // namespace kvx::platform

#include "platform/posix/object_names_inl.h"
