/*
 * Suspends threads with a real-time signal whose handler parks the thread on a futex in its
 * SuspendControl block until the suspend count is back to zero and the thread is not frozen. A
 * thread-local pointer binds each thread to its block, and a thread-local depth counts nested
 * InternalSections. While that depth is positive the handler only sets deferred, and leaving the
 * outermost section parks instead. Wakers bump wakeSeq and wake all waiters, and waiters read
 * wakeSeq before testing the conditions, so a change made between test and wait makes the wait
 * return at once.
 */
#include "platform/posix/suspension.h"

#include <errno.h>
#include <limits.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace kvx::platform {
namespace {

// The futex call gets the atomic's address as a plain int, which needs the two to have the same
// size.
static_assert(sizeof(std::atomic<int>) == sizeof(int), "futex word must be a plain int");

// Read by the signal handler, so initial-exec: no lazy allocation on first access.
__attribute__((tls_model("initial-exec"))) __thread SuspendControl* tControl = nullptr;
__attribute__((tls_model("initial-exec"))) __thread volatile int tInternalDepth = 0;

int* futexWord(std::atomic<int>& word) {
    return reinterpret_cast<int*>(&word);
}

void futexWait(std::atomic<int>& word, int expected) {
    syscall(SYS_futex, futexWord(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futexWakeAll(std::atomic<int>& word) {
    syscall(SYS_futex, futexWord(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void onSuspendSignal(int) {
    // errno is saved and restored because the futex system call made while parking may change it
    // under the interrupted code.
    int savedErrno = errno;
    SuspendControl* control = tControl;
    if (control != nullptr) {
        if (tInternalDepth > 0) {
            control->deferred.store(1);
        } else {
            parkCurrentThread(*control);
        }
    }
    errno = savedErrno;
}

}  // namespace

int suspendSignal() {
    return SIGRTMIN + 3;
}

void installSuspendHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = onSuspendSignal;
        // SA_RESTART lets system calls interrupted by a suspension resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(suspendSignal(), &action, nullptr);
    });
}

void bindSuspendControl(SuspendControl* control) {
    // The signal fences keep the compiler from moving this store across the surrounding code,
    // since the handler on this same thread reads tControl.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tControl = control;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void parkCurrentThread(SuspendControl& control) {
    control.parked.store(1);
    for (;;) {
        int seq = control.wakeSeq.load();
        if (control.count.load() <= 0 && control.frozen.load() == 0) break;
        futexWait(control.wakeSeq, seq);
    }
    control.parked.store(0);
}

void parkInsideSection(SuspendControl& control) {
    control.parked.store(1);  // first, so that the thread is never seen neither parked nor noted
    control.deferred.store(0);
    parkCurrentThread(control);
}

bool waitForStart(SuspendControl& control) {
    for (;;) {
        int seq = control.wakeSeq.load();
        if (control.frozen.load() != 0) return false;
        if (control.count.load() <= 0) return true;
        futexWait(control.wakeSeq, seq);
    }
}

void wakeParked(SuspendControl& control) {
    control.wakeSeq.fetch_add(1);
    futexWakeAll(control.wakeSeq);
}

InternalSection::InternalSection() {
    tInternalDepth = tInternalDepth + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

InternalSection::~InternalSection() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tInternalDepth = tInternalDepth - 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    SuspendControl* control = tControl;
    // Only leaving the outermost section of a bound thread can park.
    if (tInternalDepth != 0 || control == nullptr) return;
    // Park for a request noted while inside, and also for one whose signal has not been taken
    // yet (sent before the thread bound its control block, or still on its way).
    bool requested = control->deferred.exchange(0) != 0;
    if (requested || control->count.load() > 0 || control->frozen.load() != 0) {
        parkCurrentThread(*control);
    }
}

}  // namespace kvx::platform
