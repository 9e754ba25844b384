/*
 * Gives each dictionary object a critical section, created and deleted with the object, that
 * guards its reference count. It also turns a caller's path into the absolute path kept in
 * fullPath_.
 */
#include "kvxlang/dict/dictionary_file.h"

#include <cstring>

namespace kvxlang {

DictionaryFile::DictionaryFile() {
    InitializeCriticalSection(&lock_);
}

DictionaryFile::~DictionaryFile() {
    DeleteCriticalSection(&lock_);
}

LONG DictionaryFile::addRef() {
    EnterCriticalSection(&lock_);
    const LONG count = ++refCount_;
    LeaveCriticalSection(&lock_);
    return count;
}

LONG DictionaryFile::release() {
    EnterCriticalSection(&lock_);
    const LONG count = --refCount_;
    LeaveCriticalSection(&lock_);
    return count;
}

bool DictionaryFile::resolveFullPath(const char* path) {
    fullPath_.clear();
    if (path == nullptr || path[0] == '\0') return false;
    char buffer[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
    // When the buffer is too short, GetFullPathNameA returns the size it needs including the NUL,
    // so length >= MAX_PATH means the path did not fit. On success the length excludes the NUL.
    if (length == 0 || length >= sizeof buffer) return false;  // failed, or too long to keep
    fullPath_.assign(buffer, length);
    return true;
}

}  // namespace kvxlang
