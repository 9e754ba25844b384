#pragma once

#include <new>

#include "platform/errors.h"

namespace kvx::platform {

template <class T>
HANDLE createNamedHandle(LPCSTR name, const std::function<std::shared_ptr<T>()>& make,
                         bool* existed) {
    std::string key;
    if (!normaliseObjectName(name, &key)) return nullptr;
    *existed = false;
    std::shared_ptr<Waitable> object;
    try {
        if (key.empty()) {
            object = make();
        } else {
            object = findOrCreateNamed(
                key, [&]() -> std::shared_ptr<Waitable> { return make(); }, existed);
        }
    } catch (const std::bad_alloc&) {
        object = nullptr;
    }
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE handle = registerHandle(object);
    if (handle == nullptr) return nullptr;
    SetLastError(*existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

template <class T>
HANDLE openNamedHandle(LPCSTR name) {
    std::string key;
    if (!normaliseObjectName(name, &key)) return nullptr;
    if (key.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Waitable> object = findNamed(key);
    if (!object) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return registerHandle(object);
}

}  // namespace kvx::platform
