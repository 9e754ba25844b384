// Owners of blocks on the process heap, for results that cross the library boundary.
#pragma once

#include <memory>

#include "platform/win32.h"

namespace kvx::api {

struct ProcessHeapFree {
    void operator()(void* block) const { HeapFree(GetProcessHeap(), 0, block); }
};

template <class T>
using ProcessHeapPtr = std::unique_ptr<T, ProcessHeapFree>;

// Zero-filled block of count elements on the process heap; null when out of memory.
template <class T>
ProcessHeapPtr<T> allocateOnProcessHeap(size_t count) {
    if (count == 0 || count > static_cast<size_t>(-1) / sizeof(T)) return nullptr;
    return ProcessHeapPtr<T>(
        static_cast<T*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count * sizeof(T))));
}

}  // namespace kvx::api
