#pragma once

#include <new>

#include "platform/errors.h"

namespace kvx::platform {

namespace detail {

// Finds or makes the object of `key` through `make`; null with the error in *error.
template <class T>
std::shared_ptr<Waitable> findOrMake(const std::string& key, bool create, const NamedMaker<T>& make,
                                     bool* existed, DWORD* error) {
    bool elsewhere = false;
    std::shared_ptr<Waitable> object;
    try {
        object = findOrCreateNamed(
            key,
            [&]() -> std::shared_ptr<Waitable> { return make(key, create, &elsewhere, error); },
            existed);
    } catch (const std::bad_alloc&) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    *existed = *existed || elsewhere;
    return object;
}

}  // namespace detail

template <class T>
HANDLE createNamedHandle(LPCSTR name, const NamedMaker<T>& make, bool* existed) {
    std::string key;
    if (!normaliseObjectName(name, &key)) return nullptr;
    *existed = false;
    DWORD error = ERROR_NOT_ENOUGH_MEMORY;
    std::shared_ptr<Waitable> object;
    if (key.empty()) {
        try {
            object = make(key, true, existed, &error);
        } catch (const std::bad_alloc&) {
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
    } else {
        object = detail::findOrMake<T>(key, true, make, existed, &error);
    }
    if (!object) {
        SetLastError(error);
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
HANDLE openNamedHandle(LPCSTR name, const NamedMaker<T>& make) {
    std::string key;
    if (!normaliseObjectName(name, &key)) return nullptr;
    if (key.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Waitable> object;
    DWORD error = ERROR_FILE_NOT_FOUND;
    if (make) {
        bool existed = false;
        object = detail::findOrMake<T>(key, false, make, &existed, &error);
    } else {
        object = findNamed(key);
    }
    if (!object) {
        SetLastError(error);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE handle = registerHandle(object);
    if (handle != nullptr) SetLastError(ERROR_SUCCESS);
    return handle;
}

}  // namespace kvx::platform
