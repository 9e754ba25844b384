#include "kvxlang/api/process_heap.h"

#include <cstring>

#include "platform/win32.h"

namespace kvxlang {

void* processHeapAlloc(size_t bytes) {
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
}

bool processHeapFree(void* block) {
    if (block == nullptr) return false;
    return HeapFree(GetProcessHeap(), 0, block) != 0;
}

char* processHeapCopy(const char* text, size_t length) {
    auto* copy = static_cast<char*>(processHeapAlloc(length + 1));
    if (copy != nullptr && length > 0) std::memcpy(copy, text, length);
    return copy;
}

}  // namespace kvxlang
