// Events, mutexes, semaphores and waits across threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"

namespace {

// Named mutexes and semaphores are shared by the user's processes: each test program run
// names its own.
std::string named(const char* tag) {
    return std::string(tag) + "-" + std::to_string(getpid());
}

constexpr DWORD kGenerous = 10000;  // ms: a bound that is never reached unless something hangs

// Closes a handle at scope end.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (h != nullptr) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    operator HANDLE() const { return h; }
};

// Spins (yielding) until pred holds or the generous bound passes.
template <class Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 10000; ++i) {
        if (pred()) return true;
        Sleep(1);
    }
    return pred();
}

// Starts `count` threads that each wait on `handle` and count their successes.
struct Waiters {
    std::vector<std::thread> threads;
    std::atomic<int> started{0};
    std::atomic<int> released{0};
    Waiters(HANDLE handle, int count, DWORD timeout) {
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([this, handle, timeout] {
                started.fetch_add(1);
                if (WaitForSingleObject(handle, timeout) == WAIT_OBJECT_0) released.fetch_add(1);
            });
        }
    }
    void join() {
        for (auto& t : threads) t.join();
    }
};

TEST(EventTest, StateAfterEachOperation) {
    struct Case {
        BOOL manual;
        BOOL initial;
        const char* ops;  // s = set, r = reset, w = wait(0) expecting the next char: y / n
        const char* name;
    };
    const Case kCases[] = {
        {TRUE, FALSE, "wn", "manual starts unsignalled"},
        {TRUE, TRUE, "wywy", "manual stays signalled across waits"},
        {FALSE, TRUE, "wywn", "auto lets one wait through"},
        {TRUE, FALSE, "swyrwn", "manual set then reset"},
        {FALSE, FALSE, "sswywn", "auto does not count sets"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Handle event(CreateEventA(nullptr, c.manual, c.initial, nullptr));
        ASSERT_NE(event.h, nullptr);
        for (const char* op = c.ops; *op != '\0'; ++op) {
            if (*op == 's') {
                ASSERT_TRUE(SetEvent(event));
            } else if (*op == 'r') {
                ASSERT_TRUE(ResetEvent(event));
            } else if (*op == 'w') {
                DWORD expected = *++op == 'y' ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
                EXPECT_EQ(WaitForSingleObject(event, 0), expected);
            }
        }
    }
}

TEST(EventTest, PulseReleasesCurrentWaitersOnly) {
    struct Case {
        BOOL manual;
        int released;
    };
    const Case kCases[] = {{TRUE, 3}, {FALSE, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.manual ? "manual" : "auto");
        Handle event(CreateEventA(nullptr, c.manual, FALSE, nullptr));
        Waiters waiters(event, 3, 2000);
        // The pulse only counts for threads already blocked in the wait; give the started
        // threads ample time to get there.
        ASSERT_TRUE(eventually([&] { return waiters.started.load() == 3; }));
        Sleep(200);
        ASSERT_TRUE(PulseEvent(event));
        waiters.join();
        EXPECT_EQ(waiters.released.load(), c.released);
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSet) {
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    Waiters waiters(event, 3, kGenerous);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(SetEvent(event));
        ASSERT_TRUE(eventually([&] { return waiters.released.load() == i; }));
    }
    waiters.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(MutexTest, OwnerReentersAndOthersWait) {
    Handle mutex(CreateMutexA(nullptr, TRUE, nullptr));
    ASSERT_NE(mutex.h, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // recursion 2
    DWORD otherResult = 0;
    std::thread other([&] { otherResult = WaitForSingleObject(mutex, 0); });
    other.join();
    EXPECT_EQ(otherResult, static_cast<DWORD>(WAIT_TIMEOUT));

    std::thread releaser([&] {
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    releaser.join();
    EXPECT_TRUE(ReleaseMutex(mutex));
    std::thread stillHeld([&] { otherResult = WaitForSingleObject(mutex, 0); });
    stillHeld.join();
    EXPECT_EQ(otherResult, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    std::thread taker([&] {
        otherResult = WaitForSingleObject(mutex, 0);
        ReleaseMutex(mutex);
    });
    taker.join();
    EXPECT_EQ(otherResult, WAIT_OBJECT_0);
}

TEST(MutexTest, EndingWhileOwningAbandonsToTheNextWaiter) {
    struct Case {
        const char* name;
        bool createdOwned;  // else taken by a wait
    };
    const Case kCases[] = {{"taken by a wait", false}, {"created owned, named", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HANDLE created = nullptr;
        Handle mutex(CreateMutexA(nullptr, FALSE, nullptr));
        Handle other(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        std::thread owner([&] {
            if (c.createdOwned) {
                created = CreateMutexA(nullptr, TRUE, named("kvx-test-abandoned").c_str());
            } else {
                ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
            }
        });
        owner.join();
        HANDLE target = c.createdOwned ? created : mutex.h;
        ASSERT_NE(target, nullptr);
        // The mutex sits at index 1: the abandoned result names it.
        HANDLE both[] = {other, target};
        EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kGenerous), WAIT_ABANDONED_0 + 1);
        // Ownership came with it; the abandonment is reported once.
        EXPECT_TRUE(ReleaseMutex(target));
        EXPECT_EQ(WaitForSingleObject(target, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(target));
        if (created != nullptr) CloseHandle(created);
    }
}

TEST(MutexTest, BlockedWaiterGetsAbandonedMutex) {
    Handle mutex(CreateMutexA(nullptr, FALSE, nullptr));
    Handle taken(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    Handle finish(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::thread owner([&] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(taken);
        WaitForSingleObject(finish, INFINITE);
    });
    ASSERT_EQ(WaitForSingleObject(taken, kGenerous), WAIT_OBJECT_0);
    DWORD result = 0;
    std::thread waiter([&] {
        result = WaitForSingleObject(mutex, kGenerous);
        if (result == WAIT_ABANDONED_0) ReleaseMutex(mutex);
    });
    SetEvent(finish);
    owner.join();
    waiter.join();
    EXPECT_EQ(result, WAIT_ABANDONED_0);
}

TEST(SemaphoreTest, CountsAndMaximum) {
    Handle semaphore(CreateSemaphoreA(nullptr, 1, 2, nullptr));
    ASSERT_NE(semaphore.h, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    struct Case {
        LONG initial;
        LONG maximum;
    };
    const Case kBad[] = {{0, 0}, {-1, 1}, {2, 1}, {0, -5}};
    for (const Case& c : kBad) {
        EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(SemaphoreTest, ReleaseWakesAsManyWaitersAsCounts) {
    Handle semaphore(CreateSemaphoreA(nullptr, 0, 10, nullptr));
    Waiters waiters(semaphore, 3, 2000);
    ASSERT_TRUE(eventually([&] { return waiters.started.load() == 3; }));
    ASSERT_TRUE(ReleaseSemaphore(semaphore, 2, nullptr));
    ASSERT_TRUE(eventually([&] { return waiters.released.load() == 2; }));
    waiters.join();  // the third times out
    EXPECT_EQ(waiters.released.load(), 2);
}

TEST(WaitTest, WaitAnyAndWaitAllResults) {
    struct Case {
        bool signalled[3];
        BOOL all;
        DWORD expected;
    };
    const Case kCases[] = {
        {{false, true, true}, FALSE, WAIT_OBJECT_0 + 1},  // lowest signalled index
        {{true, true, true}, FALSE, WAIT_OBJECT_0},
        {{false, false, false}, FALSE, WAIT_TIMEOUT},
        {{true, true, true}, TRUE, WAIT_OBJECT_0},
        {{true, false, true}, TRUE, WAIT_TIMEOUT},
    };
    for (const Case& c : kCases) {
        Handle a(CreateEventA(nullptr, TRUE, c.signalled[0], nullptr));
        Handle b(CreateEventA(nullptr, TRUE, c.signalled[1], nullptr));
        Handle s(CreateSemaphoreA(nullptr, c.signalled[2] ? 1 : 0, 1, nullptr));
        HANDLE handles[] = {a, b, s};
        EXPECT_EQ(WaitForMultipleObjects(3, handles, c.all, 0), c.expected);
    }
}

TEST(WaitTest, WaitAllTakesNothingUntilAllAreReady) {
    Handle semaphore(CreateSemaphoreA(nullptr, 1, 1, nullptr));
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    HANDLE both[] = {semaphore, event};
    DWORD result = 0;
    std::thread waiter([&] { result = WaitForMultipleObjects(2, both, TRUE, kGenerous); });
    Sleep(20);
    // While the wait-all is pending, its semaphore count is still free for others.
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    ReleaseSemaphore(semaphore, 1, nullptr);
    SetEvent(event);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitTest, ContendedObjectsLoseNoWakeupsAndKeepExclusion) {
    // Producers release a semaphore; consumers take every count through a wait-all on the
    // semaphore and two mutexes, and bump a plain counter that only those mutexes guard.
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    Handle items(CreateSemaphoreA(nullptr, 0, kThreads * kRounds, nullptr));
    Handle first(CreateMutexA(nullptr, FALSE, nullptr));
    Handle second(CreateMutexA(nullptr, FALSE, nullptr));
    long guarded = 0;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) ReleaseSemaphore(items, 1, nullptr);
        });
        threads.emplace_back([&, t] {
            HANDLE all[] = {t % 2 == 0 ? first.h : second.h, items.h,
                            t % 2 == 0 ? second.h : first.h};
            for (int i = 0; i < kRounds; ++i) {
                if (WaitForMultipleObjects(3, all, TRUE, kGenerous) != WAIT_OBJECT_0) {
                    failures.fetch_add(1);
                    return;
                }
                ++guarded;
                ReleaseMutex(first);
                ReleaseMutex(second);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(guarded, kThreads * kRounds);
    EXPECT_EQ(WaitForSingleObject(items, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitTest, TimeoutEndsABlockedWait) {
    Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(WaitForSingleObject(event, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    HANDLE one[] = {event};
    EXPECT_EQ(WaitForMultipleObjects(1, one, TRUE, 30), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitTest, BadArgumentsFail) {
    Handle event(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
    for (HANDLE& h : many) h = event;
    HANDLE bogus = reinterpret_cast<HANDLE>(0x7ff0);
    HANDLE twice[] = {event, event};
    struct Case {
        DWORD count;
        const HANDLE* handles;
        BOOL all;
        DWORD error;
    };
    const Case kCases[] = {
        {0, many, FALSE, ERROR_INVALID_PARAMETER},
        {MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
        {1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
        {1, &bogus, FALSE, ERROR_INVALID_HANDLE},
        {2, twice, TRUE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(SetEvent(bogus));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WaitTest, ClosingTheHandleDuringAWaitIsSafe) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Handle second(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE both[] = {event, second};
    DWORD result = 0;
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        result = WaitForMultipleObjects(2, both, FALSE, kGenerous);
    });
    ASSERT_TRUE(eventually([&] { return waiting.load(); }));
    Sleep(200);  // let the waiter take its references and block
    EXPECT_TRUE(CloseHandle(event));
    SetEvent(second);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
}

TEST(NamedObjectTest, NamesAreSharedPerKind) {
    Handle first(CreateMutexA(nullptr, TRUE, named("kvx-test-mutex").c_str()));
    ASSERT_NE(first.h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Opening an existing mutex does not take it, even when asked to.
    Handle again(CreateMutexA(nullptr, TRUE, named("kvx-test-mutex").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    Handle opened(OpenMutexA(SYNCHRONIZE, FALSE, ("Local\\" + named("kvx-test-mutex")).c_str()));
    ASSERT_NE(opened.h, nullptr);
    DWORD otherResult = 0;
    std::thread other([&] { otherResult = WaitForSingleObject(opened, 0); });
    other.join();
    EXPECT_EQ(otherResult, static_cast<DWORD>(WAIT_TIMEOUT));  // still owned once, by us
    EXPECT_TRUE(ReleaseMutex(again));
    EXPECT_FALSE(ReleaseMutex(opened));

    EXPECT_EQ(CreateSemaphoreA(nullptr, 1, 1, named("kvx-test-mutex").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, named("kvx-test-mutex").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(NamedObjectTest, NameGoesWithTheLastHandle) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 3, 1024, named("kvx-test-readers").c_str());
    ASSERT_NE(semaphore, nullptr);
    Handle opened(OpenSemaphoreA(SEMAPHORE_MODIFY_STATE | SYNCHRONIZE, FALSE,
                                 named("kvx-test-readers").c_str()));
    ASSERT_NE(opened.h, nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);  // same count
    LONG previous = 0;
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 2);
    CloseHandle(semaphore);
    CloseHandle(opened.h);
    opened.h = nullptr;
    EXPECT_EQ(OpenSemaphoreA(SYNCHRONIZE, FALSE, named("kvx-test-readers").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A new object may take the name again and starts afresh.
    Handle fresh(CreateSemaphoreA(nullptr, 0, 1, named("kvx-test-readers").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(fresh, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
