// Critical sections are re-entrant within one thread.
#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

TEST(CriticalSection, ReentrantInOneThread) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));  // fully released and still usable
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

}  // namespace
