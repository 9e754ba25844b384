// Release of the memory the library hands out.
#include "kvxlang/api/divided_text.h"
#include "kvxlang/api/process_heap.h"

using namespace kvxlang;

extern "C" {

LNG2_API int32_t LNG2_freeMem(void* memory) {
    return processHeapFree(memory) ? 1 : 0;
}

// Shift_JIS and UTF-16 lists share one node layout, so one function frees both; it is
// exported under both names (the second name is an alias of this symbol).
LNG2_API int32_t LNG2_freeDivTextA(Lng2DivText* list) {
    freeDividedTextList(list);
    return 0;
}

}  // extern "C"

#if !defined(_WIN32)
// On Windows the module definition file gives the second name to the same entry point.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif
extern "C" LNG2_API int32_t LNG2_freeDivTextW(Lng2DivTextW* list)
    __attribute__((alias("LNG2_freeDivTextA")));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
