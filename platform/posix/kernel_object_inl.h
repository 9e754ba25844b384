#pragma once

#include "platform/errors.h"

namespace kvx::platform {

template <class T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
    std::shared_ptr<KernelObject> object = lookupHandle(handle);
    if (!object) return nullptr;
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) SetLastError(ERROR_INVALID_HANDLE);
    return typed;
}

}  // namespace kvx::platform
