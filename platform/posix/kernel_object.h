// Kernel objects behind HANDLEs on POSIX.
//
// Every HANDLE the layer hands out is registered here, so a stale or made-up handle is
// refused with ERROR_INVALID_HANDLE instead of being dereferenced. An object lives until its
// last reference is dropped; a thread waiting on it holds a reference of its own, so closing
// the handle meanwhile does not pull the object away from under the waiter.
#pragma once

#include <atomic>
#include <memory>

#include "platform/types.h"

namespace kvx::platform {

class KernelObject : public std::enable_shared_from_this<KernelObject> {
public:
    virtual ~KernelObject() = default;
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
};

// Registers the object and returns its new handle (null when out of memory).
HANDLE registerHandle(std::shared_ptr<KernelObject> object);

// The object behind an open handle, or null (last error ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);

// Typed lookup; null with ERROR_INVALID_HANDLE when the handle is not open or of another type.
template <class T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle);

// Drops the handle; false when it was not open.
bool unregisterHandle(HANDLE handle);

}  // namespace kvx::platform

#include "platform/posix/kernel_object_inl.h"
