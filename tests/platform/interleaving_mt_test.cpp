// Suspension and termination at the awkward moments: a thread held at one of the layer's
// scheduling points (inside its bookkeeping, or on its way into a wait) while another thread
// suspends, resumes or terminates it.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "platform/win32.h"

namespace {

constexpr DWORD kGenerous = 10000;  // ms: never reached unless something hangs

// The scheduling point hook: the running test's action, if any, sees every point.
using Action = void (*)(const char* where);
std::atomic<Action> gAction{nullptr};

// Holds the calling thread until `flag` is set, for a few seconds at most, so that a broken
// test cannot hang the program.
void holdUntil(const std::atomic<bool>& flag) {
    for (int i = 0; i < 5000 && !flag.load(); ++i) {
        struct timespec pause = {0, 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// One thread caught at a point: caught once it is there, held until released.
struct Trap {
    std::atomic<DWORD> target{0};
    std::atomic<bool> armed{false};
    std::atomic<bool> caught{false};
    std::atomic<bool> released{false};
    void reset(DWORD thread) {
        caught = false;
        released = false;
        armed = false;
        target = thread;
    }
    // At a point: holds the target thread there the first time it passes after arming.
    void at() {
        if (!armed.load() || GetCurrentThreadId() != target.load()) return;
        if (caught.exchange(true)) return;
        holdUntil(released);
    }
    bool awaitCaught() const {
        for (int i = 0; i < 5000 && !caught.load(); ++i) Sleep(1);
        return caught.load();
    }
};
Trap gTrap;
DWORD gSuspender = 0;

// Runs `call` on another thread; a call that has not returned in time means the process is
// deadlocked, and the test program is ended rather than left hanging.
template <class Call>
void mustReturn(const char* what, Call call) {
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: %s did not return\n", what);
        std::fflush(stderr);
        std::_Exit(1);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void kvxPlatformTestPoint(const char* where) {
    if (Action action = gAction.load()) action(where);
}

namespace {

struct Worker {
    std::atomic<bool> stop{false};
    std::atomic<DWORD> id{0};
    std::atomic<long> rounds{0};
    HANDLE mutex = nullptr;
    std::atomic<bool> tookMutex{false};
};

// Makes and closes handles for as long as it runs: every round passes the handle table.
DWORD WINAPI churnHandles(LPVOID p) {
    auto* w = static_cast<Worker*>(p);
    w->id = GetCurrentThreadId();
    while (!w->stop.load()) {
        HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(event);
        HANDLE file = CreateFileA("/dev/null", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD got = 0;
        char byte;
        ReadFile(file, &byte, 1, &got, nullptr);
        CloseHandle(file);
        w->rounds.fetch_add(1);
    }
    return 0;
}

DWORD WINAPI takeMutex(LPVOID p) {
    auto* w = static_cast<Worker*>(p);
    w->id = GetCurrentThreadId();
    while (!w->stop.load()) Sleep(1);
    if (WaitForSingleObject(w->mutex, INFINITE) != WAIT_FAILED) w->tookMutex = true;
    return 0;
}

HANDLE startWorker(LPTHREAD_START_ROUTINE routine, Worker& w) {
    HANDLE thread = CreateThread(nullptr, 0, routine, &w, 0, nullptr);
    for (int i = 0; i < 10000 && w.id.load() == 0; ++i) Sleep(1);
    return thread;
}

}  // namespace

// A suspend request that arrives while the thread holds the handle table's lock takes effect
// only once the lock is released, so resuming it (which looks its handle up) never blocks.
TEST(InterleavingTest, SuspendInsideTheHandleTableDoesNotBlockResume) {
    Worker w;
    HANDLE thread = startWorker(churnHandles, w);
    ASSERT_NE(thread, nullptr);
    // SuspendThread has looked the handle up; the signal goes out once the worker is inside
    // the handle table.
    gTrap.reset(w.id);
    gSuspender = GetCurrentThreadId();
    gAction = [](const char* where) {
        if (std::strcmp(where, "handle-table") == 0) {
            gTrap.at();
        } else if (std::strcmp(where, "suspend-signal") == 0 &&
                   GetCurrentThreadId() == gSuspender) {
            gTrap.armed = true;
            gTrap.awaitCaught();
        }
    };
    EXPECT_EQ(SuspendThread(thread), 0u);
    gAction = nullptr;
    EXPECT_TRUE(gTrap.caught.load());
    gTrap.released = true;
    Sleep(20);
    const long parkedAt = w.rounds.load();
    Sleep(50);
    EXPECT_EQ(w.rounds.load(), parkedAt);  // really suspended
    mustReturn("ResumeThread", [&] { EXPECT_EQ(ResumeThread(thread), 1u); });
    for (int i = 0; i < 10000 && w.rounds.load() == parkedAt; ++i) Sleep(1);
    EXPECT_GT(w.rounds.load(), parkedAt);
    w.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// Terminated on its way into a wait, before it is registered as a waiter: the thread takes
// nothing, so the mutex stays free for everyone else.
TEST(InterleavingTest, TerminatedOnItsWayIntoAWaitTakesNothing) {
    Worker w;
    w.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE thread = startWorker(takeMutex, w);
    ASSERT_NE(thread, nullptr);
    gTrap.reset(w.id);
    gTrap.armed = true;
    gAction = [](const char* where) {
        if (std::strcmp(where, "wait-entered") == 0) gTrap.at();
    };
    w.stop = true;
    ASSERT_TRUE(gTrap.awaitCaught());
    EXPECT_TRUE(TerminateThread(thread, 7));
    gTrap.released = true;
    gAction = nullptr;
    Sleep(100);  // time for the thread to go on, if it could
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(w.mutex, 2000), WAIT_OBJECT_0);
    EXPECT_FALSE(w.tookMutex.load());
    EXPECT_TRUE(ReleaseMutex(w.mutex));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
    CloseHandle(w.mutex);
}

namespace {

struct Deaf {
    HANDLE mutex = nullptr;
    std::atomic<DWORD> id{0};
    std::atomic<bool> holding{false};
    std::atomic<bool> listen{false};
    std::atomic<long> counter{0};
};

// Owns the mutex with the suspend signal blocked, until told to take signals again.
DWORD WINAPI holdDeaf(LPVOID p) {
    auto* d = static_cast<Deaf*>(p);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGRTMIN + 3);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    WaitForSingleObject(d->mutex, INFINITE);
    d->id = GetCurrentThreadId();
    d->holding = true;
    while (!d->listen.load()) d->counter.fetch_add(1);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    for (;;) d->counter.fetch_add(1);
}

}  // namespace

// A thread that does not take the termination at once keeps what it owns until it stops
// running: its handle is signalled and its mutex abandoned only then.
TEST(InterleavingTest, TerminationIsCompletedOnlyOnceTheThreadStops) {
    Deaf d;
    d.mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, holdDeaf, &d, 0, nullptr);
    for (int i = 0; i < 10000 && !d.holding.load(); ++i) Sleep(1);
    ASSERT_TRUE(d.holding.load());
    EXPECT_TRUE(TerminateThread(thread, 9));  // returns after its wait for the signal
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(d.mutex, 0), WAIT_TIMEOUT);
    d.listen = true;
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(d.mutex, kGenerous), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(d.mutex));
    const long frozenAt = d.counter.load();
    Sleep(50);
    EXPECT_EQ(d.counter.load(), frozenAt);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 9u);
    CloseHandle(thread);
    CloseHandle(d.mutex);
}

namespace {

struct Waiting {
    HANDLE mutex = nullptr;
    DWORD timeout = INFINITE;
    std::atomic<DWORD> id{0};
    std::atomic<bool> go{false};
    std::atomic<DWORD> result{WAIT_FAILED};
    std::atomic<bool> returned{false};
};

// Waits once on the mutex when told to, and gives it back.
DWORD WINAPI waitOnce(LPVOID p) {
    auto* w = static_cast<Waiting*>(p);
    w->id = GetCurrentThreadId();
    while (!w->go.load()) Sleep(1);
    DWORD result = WaitForSingleObject(w->mutex, w->timeout);
    w->result = result;
    w->returned = true;
    if (result == WAIT_OBJECT_0) ReleaseMutex(w->mutex);
    return 0;
}

HANDLE startWaiting(Waiting& w) {
    HANDLE thread = CreateThread(nullptr, 0, waitOnce, &w, 0, nullptr);
    for (int i = 0; i < 10000 && w.id.load() == 0; ++i) Sleep(1);
    return thread;
}

}  // namespace

// Suspended on its way into a wait: the wait is looked at only once the thread runs again, so
// an object that becomes free meanwhile is not taken by a thread that cannot use it (a worker
// parked holding the lock its pauser needs next would deadlock the pauser).
TEST(InterleavingTest, SuspendedOnItsWayIntoAWaitTakesNothingUntilResumed) {
    for (DWORD timeout : {DWORD{0}, DWORD{INFINITE}}) {
        SCOPED_TRACE(timeout);
        Waiting w;
        w.timeout = timeout;
        w.mutex = CreateMutexA(nullptr, TRUE, nullptr);  // ours, until the thread is suspended
        HANDLE thread = startWaiting(w);
        ASSERT_NE(thread, nullptr);
        gTrap.reset(w.id);
        gTrap.armed = true;
        gAction = [](const char* where) {
            if (std::strcmp(where, "wait-entered") == 0) gTrap.at();
        };
        w.go = true;
        ASSERT_TRUE(gTrap.awaitCaught());
        EXPECT_EQ(SuspendThread(thread), 0u);
        EXPECT_TRUE(ReleaseMutex(w.mutex));
        gTrap.released = true;
        gAction = nullptr;
        Sleep(50);  // time for the thread to go on, if it could
        EXPECT_FALSE(w.returned.load());
        mustReturn("a wait on the free mutex", [&] {
            EXPECT_EQ(WaitForSingleObject(w.mutex, 0), WAIT_OBJECT_0);
            EXPECT_TRUE(ReleaseMutex(w.mutex));
        });
        EXPECT_EQ(ResumeThread(thread), 1u);
        EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
        EXPECT_EQ(w.result.load(), WAIT_OBJECT_0);  // looked at after the resume: free
        CloseHandle(thread);
        CloseHandle(w.mutex);
    }
}

// Suspended while blocked in a wait: an object released meanwhile goes to others, and the
// thread's wait is offered it again once it is resumed.
TEST(InterleavingTest, SuspendedWhileBlockedIsNotHandedTheObject) {
    Waiting w;
    w.mutex = CreateMutexA(nullptr, TRUE, nullptr);
    HANDLE thread = startWaiting(w);
    ASSERT_NE(thread, nullptr);
    w.go = true;
    Sleep(50);  // blocked on the mutex by now
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_TRUE(ReleaseMutex(w.mutex));
    Sleep(20);
    mustReturn("a wait on the released mutex", [&] {
        EXPECT_EQ(WaitForSingleObject(w.mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(w.mutex));
    });
    EXPECT_FALSE(w.returned.load());
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, kGenerous), WAIT_OBJECT_0);
    EXPECT_EQ(w.result.load(), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(w.mutex);
}
