// Critical sections exclude other threads until the owner has left as often as it entered.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32.h"

namespace {

TEST(CriticalSectionThreads, ExclusiveUntilFullyLeft) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    auto tryFromOtherThread = [&cs] {
        BOOL entered = FALSE;
        std::thread([&] {
            entered = TryEnterCriticalSection(&cs);
            if (entered) LeaveCriticalSection(&cs);
        }).join();
        return entered;
    };
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_FALSE(tryFromOtherThread());
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(tryFromOtherThread());  // still held once
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(tryFromOtherThread());

    long counter = 0;  // guarded by cs; a lost update shows a missing exclusion
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            EnterCriticalSection(&cs);
            ++counter;
            LeaveCriticalSection(&cs);
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    DeleteCriticalSection(&cs);
}

}  // namespace
