// The one waiting mechanism shared by every waitable object of the layer.
//
// All object state (event flags, mutex owners, semaphore counts, thread ends, message queues)
// is guarded by one process-wide kernel lock, which makes a wait on several objects - and
// taking all of them at once for a wait-all - a single atomic step. A blocked thread is a
// Waiter registered with each object it waits on. Whoever makes an object signalled offers
// it to that object's waiters in arrival order; a waiter that can now be satisfied takes its
// objects on the spot (the signaller acts for it) and is woken with its result. This hand-off
// is what makes PulseEvent and auto-reset events release exactly the threads they should.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message.h"
#include "platform/posix/kernel_object.h"
#include "platform/posix/suspension.h"
#include "platform/sync.h"

namespace kvx::platform {

class MessageQueue;
class MutexObject;
class SharedSync;
class ThreadObject;
struct ThreadState;

std::mutex& kernelMutex();

// Holds the kernel lock inside an internal section (the thread does not park meanwhile).
class KernelLock {
  public:
    KernelLock() : lock(kernelMutex()) {}
    InternalSection section;  // constructed first, left last
    std::unique_lock<std::mutex> lock;
};

// Which queued messages a waiter or a message call looks at.
struct MessageFilter {
    HWND window = nullptr;  // null: all; (HWND)-1: thread messages only; else that window
    UINT first = 0;
    UINT last = 0;
    bool matches(const MSG& message) const;
};

class Waitable;

struct Waiter {
    ThreadState* thread = nullptr;
    DWORD threadId = 0;
    std::vector<Waitable*> objects;
    bool all = false;
    MessageQueue* queue = nullptr;  // set when a waiting message also ends the wait
    MessageFilter filter;
    bool done = false;
    DWORD result = WAIT_FAILED;
    std::condition_variable wake;
};

class Waitable : public KernelObject {
  public:
    ~Waitable() override;
    // The rest is called under the kernel lock.
    virtual bool signalledFor(DWORD threadId) const = 0;
    // Takes the object for a thread: resets an auto-reset event, takes a semaphore count, takes
    // or re-enters a mutex. True when the object was an abandoned mutex.
    virtual bool acquire(DWORD threadId, ThreadState* thread) = 0;
    // Objects shared with other processes cannot be looked at without taking them: their
    // signalledFor takes them for the process, acquire then hands them to the thread, and
    // what was taken but not acquired is given back here (trySatisfy calls it for every object
    // of a waiter it is done with).
    virtual void unreserve() {}
    // True for objects whose state other processes change: their waiters poll.
    virtual bool crossProcess() const { return false; }
    void addWaiter(Waiter* waiter) { waiters_.push_back(waiter); }
    void removeWaiter(Waiter* waiter);
    // Offers the object to its waiters after it may have become signalled.
    void offerToWaiters();

    // The name under which the object was created ("" when unnamed); set once, before the
    // object is published.
    void setName(std::string name) { name_ = std::move(name); }

  private:
    std::vector<Waiter*> waiters_;
    std::string name_;
};

// Under the kernel lock: the thread has a suspension pending or is parked by one.
bool suspendedLocked(const ThreadState& thread);
// Under the kernel lock: satisfies the waiter if it can be now, taking its objects (never
// for a thread that is suspended or terminated).
bool trySatisfy(Waiter& waiter);
// Under the kernel lock: ends the wait with result, unregistering it everywhere.
void finishWaiter(Waiter& waiter, DWORD result);

// The wait shared by WaitForSingleObject, WaitForMultipleObjects, MsgWaitForMultipleObjects and
// GetMessageA. messageCall selects the limits of the message calls (up to 63 handles, none
// allowed); with messagesWake a message of the calling thread's queue that passes the filter
// also ends the wait (WAIT_OBJECT_0 + count).
DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                     bool messageCall, const MessageFilter& filter, bool messagesWake);

// Per OS thread state, made on first use by any thread.
struct ThreadState {
    DWORD id = 0;
    std::vector<std::shared_ptr<MutexObject>> ownedMutexes;
    std::shared_ptr<MessageQueue> queue;
    ThreadObject* record = nullptr;  // set for threads started by this layer
    Waiter* activeWaiter = nullptr;
    // Terminated: the thread may still be finishing a call of this layer, but takes nothing
    // more (no wait is satisfied, no mutex becomes its own).
    bool frozen = false;
    ~ThreadState();
};

ThreadState& currentThreadState();
// A new thread id, never 0 and never reused until the counter wraps.
DWORD allocateThreadId();
// Fixes the id of the calling thread before it first asks (threads started by the layer).
void setCurrentThreadId(DWORD id);

// Under the kernel lock: what a thread leaves behind when it ends or is terminated. Owned
// mutexes are abandoned, the queue and its windows dropped. References that may be the last
// ones are moved into `released`, to be dropped after the lock.
void releaseThreadResourcesLocked(ThreadState& thread,
                                  std::vector<std::shared_ptr<KernelObject>>& released,
                                  std::shared_ptr<MessageQueue>& releasedQueue);

class MutexObject : public Waitable {
  public:
    static constexpr uint32_t kMaxRecursion = 0x7FFFFFFFu;
    // Made already owned by `owner` (0: unowned), so that a named mutex is never visible to
    // others unowned before its creator takes it. `shared` links a named mutex to the other
    // processes (whose part then already belongs to this process when owner is set).
    explicit MutexObject(DWORD owner = 0, std::unique_ptr<SharedSync> shared = nullptr);
    ~MutexObject() override;
    // Under the kernel lock: enters the mutex made owned into its owner's list.
    void noteOwner(ThreadState& thread);
    bool signalledFor(DWORD threadId) const override;
    bool acquire(DWORD threadId, ThreadState* thread) override;
    void unreserve() override;
    bool crossProcess() const override { return shared_ != nullptr; }
    bool atRecursionLimitFor(DWORD threadId) const {
        return owner_ == threadId && recursion_ >= kMaxRecursion;
    }
    // False when threadId is not the owner.
    bool release(DWORD threadId, ThreadState* thread);
    void abandon();

  private:
    DWORD owner_ = 0;
    uint32_t recursion_ = 0;
    bool abandoned_ = false;
    std::unique_ptr<SharedSync> shared_;
    // Taken from the other processes by signalledFor, not yet acquired by a thread.
    mutable bool reserved_ = false;
    mutable bool reservedAbandoned_ = false;
};

}  // namespace kvx::platform
