// Memory handed to callers: always from the process heap, so that any module can free it.
#pragma once

#include <cstddef>

namespace kvxlang {

// Zero-filled block, or null.
void* processHeapAlloc(size_t bytes);
// True when a block was freed; null is ignored.
bool processHeapFree(void* block);
// NUL-terminated copy of text[0..length), or null.
char* processHeapCopy(const char* text, size_t length);

}  // namespace kvxlang
