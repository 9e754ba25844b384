// Threads: start, exit codes, suspension, termination, ids and thread-local slots.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32.h"

namespace {

constexpr DWORD kGenerous = 10000;  // ms: never reached unless something hangs

template <class Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 10000; ++i) {
        if (pred()) return true;
        Sleep(1);
    }
    return pred();
}

struct Shared {
    std::atomic<long> counter{0};
    std::atomic<bool> stop{false};
    HANDLE mutex = nullptr;
    HANDLE event = nullptr;
    HANDLE self = nullptr;
    DWORD code = 0;
    DWORD id = 0;
};

DWORD WINAPI returnCode(LPVOID p) {
    return static_cast<Shared*>(p)->code;
}

DWORD WINAPI exitEarly(LPVOID p) {
    ExitThread(static_cast<Shared*>(p)->code);
}

unsigned WINAPI crtEntry(void* p) {
    _endthreadex(static_cast<Shared*>(p)->code);
}

DWORD WINAPI waitForEvent(LPVOID p) {
    auto* s = static_cast<Shared*>(p);
    WaitForSingleObject(s->event, INFINITE);
    s->counter.fetch_add(1);
    return 0;
}

// Counts as fast as it can; the Sleep(0) gives the processor up, as the engine's worker does.
DWORD WINAPI spin(LPVOID p) {
    auto* s = static_cast<Shared*>(p);
    s->id = GetCurrentThreadId();
    if (s->mutex != nullptr) WaitForSingleObject(s->mutex, INFINITE);
    while (!s->stop.load()) {
        s->counter.fetch_add(1);
        Sleep(0);
    }
    return 0;
}

DWORD WINAPI suspendSelf(LPVOID p) {
    auto* s = static_cast<Shared*>(p);
    s->counter.fetch_add(1);
    SuspendThread(s->self);
    s->counter.fetch_add(1);
    return 0;
}

DWORD WINAPI terminateSelf(LPVOID p) {
    auto* s = static_cast<Shared*>(p);
    s->counter.fetch_add(1);
    TerminateThread(s->self, 9);
    s->counter.fetch_add(1);  // never reached
    return 0;
}

HANDLE start(LPTHREAD_START_ROUTINE routine, Shared& shared, DWORD flags = 0) {
    HANDLE thread = CreateThread(nullptr, 0, routine, &shared, flags, nullptr);
    EXPECT_NE(thread, nullptr);
    return thread;
}

// True when the counter does not move over a while (the thread is not running).
bool standsStill(const std::atomic<long>& counter) {
    long before = counter.load();
    Sleep(100);
    return counter.load() == before;
}

bool moves(const std::atomic<long>& counter) {
    long before = counter.load();
    return eventually([&] { return counter.load() > before; });
}

TEST(ThreadTest, ExitCodeComesFromReturnExitThreadOrEndthreadex) {
    struct Case {
        const char* name;
        int kind;  // 0 return, 1 ExitThread, 2 _beginthreadex/_endthreadex
        DWORD code;
    };
    const Case kCases[] = {
        {"return", 0, 42}, {"ExitThread", 1, 0xEFFFFFFFu}, {"_endthreadex", 2, 7}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Shared shared;
        shared.code = c.code;
        HANDLE thread = nullptr;
        if (c.kind == 2) {
            unsigned id = 0;
            thread =
                reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, crtEntry, &shared, 0, &id));
            EXPECT_NE(id, 0u);
        } else {
            thread = start(c.kind == 0 ? returnCode : exitEarly, shared);
        }
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(CloseHandle(thread));
    }
}

TEST(ThreadTest, StillActiveWhileRunningAndIdsAreDistinct) {
    Shared shared;
    shared.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 64 * 1024, waitForEvent, &shared, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(shared.event);
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(shared.event);

    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateThread(nullptr, 0, returnCode, &shared, 0x1, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ThreadTest, CreatedSuspendedRunsOnlyOnceResumed) {
    Shared shared;
    HANDLE thread = start(spin, shared, CREATE_SUSPENDED);
    EXPECT_TRUE(standsStill(shared.counter));
    EXPECT_EQ(shared.counter.load(), 0);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_TRUE(moves(shared.counter));
    EXPECT_EQ(ResumeThread(thread), 0u);  // not suspended: nothing to undo
    shared.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(ThreadTest, SuspendStopsARunningThreadUntilTheCountIsBackToZero) {
    Shared shared;
    HANDLE thread = start(spin, shared);
    ASSERT_TRUE(moves(shared.counter));
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_TRUE(standsStill(shared.counter));
    EXPECT_EQ(SuspendThread(thread), 1u);
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_TRUE(standsStill(shared.counter));
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_TRUE(moves(shared.counter));
    shared.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));  // it has ended
    CloseHandle(thread);
}

TEST(ThreadTest, ThreadSuspendedInAWaitDoesNotRunOnWhenReleased) {
    Shared shared;
    shared.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = start(waitForEvent, shared);
    Sleep(50);
    EXPECT_EQ(SuspendThread(thread), 0u);
    SetEvent(shared.event);
    EXPECT_TRUE(standsStill(shared.counter));
    EXPECT_EQ(shared.counter.load(), 0);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    EXPECT_EQ(shared.counter.load(), 1);
    CloseHandle(thread);
    CloseHandle(shared.event);
}

TEST(ThreadTest, TerminateFreezesTheThreadAndAbandonsItsMutex) {
    Shared shared;
    shared.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE thread = start(spin, shared);
    ASSERT_TRUE(moves(shared.counter));
    EXPECT_TRUE(TerminateThread(thread, 0xEFFFFFFFu));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 0xEFFFFFFFu);
    EXPECT_TRUE(standsStill(shared.counter));
    EXPECT_EQ(WaitForSingleObject(shared.mutex, kGenerous), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(shared.mutex));
    // Posting to a terminated thread fails: its queue is gone.
    EXPECT_FALSE(PostThreadMessageA(shared.id, WM_USER, 0, 0));
    // Terminating again, or resuming, changes nothing.
    EXPECT_TRUE(TerminateThread(thread, 1));
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 0xEFFFFFFFu);
    ResumeThread(thread);
    EXPECT_TRUE(standsStill(shared.counter));
    CloseHandle(thread);
    CloseHandle(shared.mutex);
}

TEST(ThreadTest, TerminateReachesBlockedAndNotYetStartedThreads) {
    struct Case {
        const char* name;
        DWORD flags;
    };
    const Case kCases[] = {{"blocked in a wait", 0}, {"never started", CREATE_SUSPENDED}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Shared shared;
        shared.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE thread = start(waitForEvent, shared, c.flags);
        Sleep(20);
        EXPECT_TRUE(TerminateThread(thread, 3));
        EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
        SetEvent(shared.event);
        ResumeThread(thread);
        EXPECT_TRUE(standsStill(shared.counter));
        EXPECT_EQ(shared.counter.load(), 0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, 3u);
        CloseHandle(thread);
        CloseHandle(shared.event);
    }
}

TEST(ThreadTest, AThreadMaySuspendOrTerminateItself) {
    struct Case {
        LPTHREAD_START_ROUTINE routine;
        bool terminates;
    };
    const Case kCases[] = {{suspendSelf, false}, {terminateSelf, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.terminates ? "terminate" : "suspend");
        Shared shared;
        shared.self = start(c.routine, shared, CREATE_SUSPENDED);
        ResumeThread(shared.self);
        ASSERT_TRUE(eventually([&] { return shared.counter.load() == 1; }));
        EXPECT_TRUE(standsStill(shared.counter));
        if (c.terminates) {
            EXPECT_EQ(WaitForSingleObject(shared.self, kGenerous), WAIT_OBJECT_0);
            DWORD code = 0;
            EXPECT_TRUE(GetExitCodeThread(shared.self, &code));
            EXPECT_EQ(code, 9u);
        } else {
            EXPECT_EQ(ResumeThread(shared.self), 1u);
            EXPECT_EQ(WaitForSingleObject(shared.self, kGenerous), WAIT_OBJECT_0);
            EXPECT_EQ(shared.counter.load(), 2);
        }
        CloseHandle(shared.self);
    }
}

TEST(ThreadTest, SuspendCountHasALimit) {
    Shared shared;
    HANDLE thread = start(spin, shared, CREATE_SUSPENDED);
    for (DWORD i = 1; i < MAXIMUM_SUSPEND_COUNT; ++i) ASSERT_EQ(SuspendThread(thread), i);
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_SIGNAL_REFUSED);
    for (DWORD i = MAXIMUM_SUSPEND_COUNT; i > 0; --i) ASSERT_EQ(ResumeThread(thread), i);
    EXPECT_TRUE(moves(shared.counter));
    shared.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(ThreadTest, ClosingTheHandleLeavesTheThreadRunning) {
    Shared shared;
    shared.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = start(waitForEvent, shared);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(shared.event);
    EXPECT_TRUE(eventually([&] { return shared.counter.load() == 1; }));
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(shared.event);
}

TEST(TlsTest, SlotsHoldOneValuePerThread) {
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 0;
    int theirs = 0;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    std::thread other([&] {
        SetLastError(ERROR_INVALID_HANDLE);
        EXPECT_EQ(TlsGetValue(slot), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // a stored null, not a failure
        EXPECT_TRUE(TlsSetValue(slot, &theirs));
        EXPECT_EQ(TlsGetValue(slot), &theirs);
    });
    other.join();
    EXPECT_EQ(TlsGetValue(slot), &mine);

    // A freed slot handed out again starts null.
    EXPECT_TRUE(TlsFree(slot));
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TlsFree(slot));
    DWORD again = TlsAlloc();
    ASSERT_NE(again, TLS_OUT_OF_INDEXES);
    EXPECT_EQ(TlsGetValue(again), nullptr);
    EXPECT_TRUE(TlsFree(again));

    EXPECT_FALSE(TlsSetValue(100000, &mine));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(TlsTest, SlotsRunOutCleanly) {
    std::vector<DWORD> slots;
    for (;;) {
        DWORD slot = TlsAlloc();
        if (slot == TLS_OUT_OF_INDEXES) break;
        slots.push_back(slot);
        ASSERT_LT(slots.size(), 5000u);
    }
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_GE(slots.size(), static_cast<size_t>(TLS_MINIMUM_AVAILABLE));
    for (DWORD slot : slots) EXPECT_TRUE(TlsFree(slot));
}

}  // namespace
