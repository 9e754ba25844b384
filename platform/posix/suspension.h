// Suspension of running threads by signal, and the sections of this layer in which a thread
// must not park.
//
// SuspendThread sends the suspend signal; the handler parks the thread on a futex until its
// suspend count is back to 0 (futex waits are plain system calls, safe in a handler). While
// a thread is inside an InternalSection (holding the layer's locks, or blocked in one of its
// waits) the handler only notes the request, and the thread parks when it leaves the section,
// so a suspended thread never holds the layer's own locks.
#pragma once

#include <atomic>

namespace kvx::platform {

struct SuspendControl {
    std::atomic<int> count{0};     // suspend count
    std::atomic<int> wakeSeq{0};   // futex word: bumped by every change a parked thread awaits
    std::atomic<int> parked{0};    // the thread is parked (suspended or frozen)
    std::atomic<int> deferred{0};  // a request arrived inside an internal section
    std::atomic<int> frozen{0};    // terminated: never runs its own code again
};

// Installs the handler of the suspend signal (once per process).
void installSuspendHandler();
int suspendSignal();

// Binds the calling thread to its control block (null unbinds: the thread is ending).
void bindSuspendControl(SuspendControl* control);

// At the start of a thread created suspended: waits until resumed. False when the thread was
// terminated before it ever ran.
bool waitForStart(SuspendControl& control);

// Wakes a parked thread to look at its control block again.
void wakeParked(SuspendControl& control);

// Parks the calling thread while its count is positive or it is frozen.
void parkCurrentThread(SuspendControl& control);

// Parks the calling thread inside an internal section, at a point where it holds none of the
// layer's locks: a request noted there is served now instead of on leaving the section.
void parkInsideSection(SuspendControl& control);

// Marks a stretch in which the calling thread must not park; nests.
class InternalSection {
  public:
    InternalSection();
    ~InternalSection();
    InternalSection(const InternalSection&) = delete;
    InternalSection& operator=(const InternalSection&) = delete;
};

}  // namespace kvx::platform
