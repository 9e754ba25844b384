// Process heap and private heaps.
//
// The process heap is one per process (the platform library is shared), so memory a library
// hands out can be released by any other library or by the host with HeapFree.
// A private heap owns its blocks: HeapDestroy releases every block still allocated in it.
#pragma once
#if !defined(_WIN32)
#include "platform/types.h"

#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GROWABLE 0x00000002u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u

#ifdef __cplusplus
extern "C" {
#endif
PLATFORM_API HANDLE GetProcessHeap(void);
// Null on failure (no memory, size above the heap's maximum, or bad heap); the
// last error is not set, as on Windows.
PLATFORM_API LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// Null on failure, leaving the old block intact. With HEAP_ZERO_MEMORY the grown tail is zero.
PLATFORM_API LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
// A null block is accepted and succeeds.
PLATFORM_API BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// The size asked for at allocation; (SIZE_T)-1 for a bad block.
PLATFORM_API SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);
// maximum 0: growable without limit; otherwise allocations beyond maximum bytes in all fail.
PLATFORM_API HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
// Releases every block of the heap. Destroying the process heap fails.
PLATFORM_API BOOL HeapDestroy(HANDLE heap);
#ifdef __cplusplus
}
#endif

#endif
