#include "platform/posix/wait_core.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>

#include "platform/posix/message_queue.h"
#include "platform/posix/object_names.h"
#include "platform/posix/shared_sync.h"
#include "platform/posix/test_point.h"
#include "platform/posix/thread_object.h"
#include "platform/win32.h"

namespace kvx::platform {

namespace {

// How often a waiter looks at objects shared with other processes.
constexpr auto kCrossProcessPoll = std::chrono::milliseconds(2);

}  // namespace

std::mutex& kernelMutex() {
    static std::mutex* lock = new std::mutex;  // outlives every static destructor
    return *lock;
}

bool MessageFilter::matches(const MSG& message) const {
    if (window == reinterpret_cast<HWND>(-1)) {
        if (message.hwnd != nullptr) return false;
    } else if (window != nullptr && message.hwnd != window) {
        return false;
    }
    if (first == 0 && last == 0) return true;
    return message.message >= first && message.message <= last;
}

Waitable::~Waitable() {
    if (!name_.empty()) forgetName(name_, this);
}

void Waitable::removeWaiter(Waiter* waiter) {
    auto it = std::find(waiters_.begin(), waiters_.end(), waiter);
    if (it != waiters_.end()) waiters_.erase(it);
}

void Waitable::offerToWaiters() {
    // Satisfied waiters leave the list as we go, so walk a snapshot; a waiter already done
    // (satisfied through another of its objects meanwhile) is skipped. Waiters cannot vanish
    // while the kernel lock is held: their threads need it to return.
    std::vector<Waiter*> snapshot = waiters_;
    for (Waiter* waiter : snapshot) {
        if (waiter->done) continue;
        if (!signalledFor(waiter->threadId)) continue;
        if (trySatisfy(*waiter)) waiter->wake.notify_one();
    }
}

namespace {

bool trySatisfyObjects(Waiter& waiter);

}  // namespace

bool suspendedLocked(const ThreadState& thread) {
    return thread.record != nullptr && thread.record->control().count.load() > 0;
}

bool trySatisfy(Waiter& waiter) {
    // A thread that has been suspended or terminated takes nothing until it runs again: on
    // its own it could not use what it took, and would park holding it.
    const bool heldBack =
        waiter.thread != nullptr && (waiter.thread->frozen || suspendedLocked(*waiter.thread));
    bool satisfied = !heldBack && trySatisfyObjects(waiter);
    for (Waitable* object : waiter.objects) object->unreserve();
    return satisfied;
}

namespace {

bool trySatisfyObjects(Waiter& waiter) {
    const size_t count = waiter.objects.size();
    const bool messageReady = waiter.queue != nullptr && waiter.queue->hasMatching(waiter.filter);
    if (!waiter.all) {
        for (size_t i = 0; i < count; ++i) {
            Waitable* object = waiter.objects[i];
            if (!object->signalledFor(waiter.threadId)) continue;
            bool abandoned = object->acquire(waiter.threadId, waiter.thread);
            finishWaiter(waiter,
                         static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i));
            return true;
        }
        if (messageReady) {
            finishWaiter(waiter, static_cast<DWORD>(WAIT_OBJECT_0 + count));
            return true;
        }
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!waiter.objects[i]->signalledFor(waiter.threadId)) return false;
    }
    if (waiter.queue != nullptr && !messageReady) return false;
    DWORD result = WAIT_OBJECT_0;
    for (size_t i = 0; i < count; ++i) {
        bool abandoned = waiter.objects[i]->acquire(waiter.threadId, waiter.thread);
        if (abandoned && result == WAIT_OBJECT_0) result = static_cast<DWORD>(WAIT_ABANDONED_0 + i);
    }
    finishWaiter(waiter, result);
    return true;
}

}  // namespace

void finishWaiter(Waiter& waiter, DWORD result) {
    if (waiter.done) return;
    waiter.done = true;
    waiter.result = result;
    for (Waitable* object : waiter.objects) object->removeWaiter(&waiter);
    if (waiter.queue != nullptr && waiter.queue->waiter() == &waiter)
        waiter.queue->setWaiter(nullptr);
}

namespace {

// Parks the calling thread, suspended while in a wait: the kernel lock is let go meanwhile,
// so that it parks holding none of the layer's locks.
void parkInWait(KernelLock& kernel, ThreadState& self) {
    kernel.lock.unlock();
    parkInsideSection(self.record->control());
    kernel.lock.lock();
}

bool nameIsDuplicated(const std::vector<std::shared_ptr<Waitable>>& objects) {
    for (size_t i = 0; i < objects.size(); ++i) {
        for (size_t j = i + 1; j < objects.size(); ++j) {
            if (objects[i] == objects[j]) return true;
        }
    }
    return false;
}

}  // namespace

DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                     bool messageCall, const MessageFilter& filter, bool messagesWake) {
    const DWORD maxCount = messageCall ? MAXIMUM_WAIT_OBJECTS - 1 : MAXIMUM_WAIT_OBJECTS;
    if (count > maxCount || (count == 0 && !messageCall) || (count > 0 && handles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    InternalSection section;
    testPoint("wait-entered");
    // References of our own for the whole wait: closing a handle meanwhile is harmless.
    // Declared before the lock so that they are dropped after it.
    std::vector<std::shared_ptr<Waitable>> objects;
    try {
        objects.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            std::shared_ptr<KernelObject> object = lookupHandle(handles[i]);
            if (!object) return WAIT_FAILED;
            std::shared_ptr<Waitable> waitable = std::dynamic_pointer_cast<Waitable>(object);
            if (!waitable) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            objects.push_back(std::move(waitable));
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
    }
    if (waitAll && nameIsDuplicated(objects)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }

    Waiter waiter;
    ThreadState& self = currentThreadState();
    KernelLock kernel;
    // Terminated on its way in (before it could be found as a waiter): its termination has
    // been reported and what it owned handed on, so it must not take anything now.
    if (self.frozen) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    waiter.thread = &self;
    waiter.threadId = self.id;
    waiter.all = waitAll;
    waiter.filter = filter;
    try {
        waiter.objects.reserve(objects.size());
        for (const auto& object : objects) {
            auto* mutex = dynamic_cast<MutexObject*>(object.get());
            if (mutex != nullptr && mutex->atRecursionLimitFor(self.id)) {
                SetLastError(ERROR_TOO_MANY_POSTS);
                return WAIT_FAILED;
            }
            waiter.objects.push_back(object.get());
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
    }
    if (messagesWake) {
        waiter.queue = queueOfCurrentThreadLocked();
        if (waiter.queue == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return WAIT_FAILED;
        }
    }
    // Suspended on its way in: the wait is looked at once the thread runs again.
    while (suspendedLocked(self)) {
        parkInWait(kernel, self);
        if (self.frozen) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    if (trySatisfy(waiter)) return waiter.result;
    if (milliseconds == 0) return WAIT_TIMEOUT;

    try {
        for (Waitable* object : waiter.objects) object->addWaiter(&waiter);
    } catch (const std::bad_alloc&) {
        for (Waitable* object : waiter.objects) object->removeWaiter(&waiter);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
    }
    if (waiter.queue != nullptr) waiter.queue->setWaiter(&waiter);
    self.activeWaiter = &waiter;

    // Other processes do not wake this one: while it waits for objects they share, it looks
    // again every few milliseconds.
    bool polls = false;
    for (Waitable* object : waiter.objects) polls = polls || object->crossProcess();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!waiter.done) {
        if (suspendedLocked(self)) {
            // Suspended while blocked: nothing is handed to the thread meanwhile, and whoever
            // resumes it offers it the objects again; it looks once more itself.
            parkInWait(kernel, self);
            if (!waiter.done) trySatisfy(waiter);
            continue;
        }
        if (milliseconds == INFINITE && !polls) {
            waiter.wake.wait(kernel.lock);
            continue;
        }
        auto until = deadline;
        if (polls) {
            const auto next = std::chrono::steady_clock::now() + kCrossProcessPoll;
            if (milliseconds == INFINITE || next < deadline) until = next;
        }
        if (waiter.wake.wait_until(kernel.lock, until) != std::cv_status::timeout || waiter.done) {
            continue;
        }
        if (polls && trySatisfy(waiter)) break;
        if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) {
            finishWaiter(waiter, WAIT_TIMEOUT);
        }
    }
    self.activeWaiter = nullptr;
    return waiter.result;
}

// Mutexes -------------------------------------------------------------------------------------

void MutexObject::noteOwner(ThreadState& thread) {
    // The owner list is what abandons the mutex if the thread ends holding it. Reserving
    // cannot be done ahead for every possible owner, so out of memory here loses only that.
    try {
        thread.ownedMutexes.push_back(std::static_pointer_cast<MutexObject>(shared_from_this()));
    } catch (const std::bad_alloc&) {
    }
}

MutexObject::MutexObject(DWORD owner, std::unique_ptr<SharedSync> shared)
    : owner_(owner), recursion_(owner != 0 ? 1 : 0), shared_(std::move(shared)) {}

MutexObject::~MutexObject() = default;

bool MutexObject::signalledFor(DWORD threadId) const {
    if (owner_ == threadId) return recursion_ < kMaxRecursion;
    if (owner_ != 0) return false;
    if (!shared_ || reserved_) return true;
    reserved_ = shared_->tryTakeMutex(&reservedAbandoned_);
    return reserved_;
}

bool MutexObject::acquire(DWORD threadId, ThreadState* thread) {
    if (owner_ == threadId) {
        ++recursion_;
        return false;
    }
    owner_ = threadId;
    recursion_ = 1;
    if (thread != nullptr) noteOwner(*thread);
    bool wasAbandoned = abandoned_ || reservedAbandoned_;
    abandoned_ = false;
    reserved_ = false;
    reservedAbandoned_ = false;
    return wasAbandoned;
}

void MutexObject::unreserve() {
    if (!reserved_) return;
    shared_->giveUpMutex(reservedAbandoned_);
    reserved_ = false;
    reservedAbandoned_ = false;
}

bool MutexObject::release(DWORD threadId, ThreadState* thread) {
    if (owner_ != threadId || recursion_ == 0) return false;
    if (--recursion_ > 0) return true;
    owner_ = 0;
    if (shared_) shared_->giveUpMutex(false);
    if (thread != nullptr) {
        auto& owned = thread->ownedMutexes;
        for (auto it = owned.begin(); it != owned.end(); ++it) {
            if (it->get() == this) {
                // Not the last reference: the caller holds one through its handle.
                owned.erase(it);
                break;
            }
        }
    }
    offerToWaiters();
    return true;
}

void MutexObject::abandon() {
    owner_ = 0;
    recursion_ = 0;
    if (shared_) {
        shared_->giveUpMutex(true);  // the next taker, in any process, learns of it
    } else {
        abandoned_ = true;
    }
    offerToWaiters();
}

// Threads' own state ----------------------------------------------------------------------------

namespace {

std::atomic<DWORD> nextThreadId{4};
thread_local DWORD tThreadId = 0;

}  // namespace

DWORD allocateThreadId() {
    DWORD id;
    do {
        id = nextThreadId.fetch_add(4);
    } while (id == 0);
    return id;
}

void setCurrentThreadId(DWORD id) {
    tThreadId = id;
}

ThreadState& currentThreadState() {
    thread_local ThreadState state;
    if (state.id == 0) {
        if (tThreadId == 0) tThreadId = allocateThreadId();
        state.id = tThreadId;
    }
    return state;
}

void releaseThreadResourcesLocked(ThreadState& thread,
                                  std::vector<std::shared_ptr<KernelObject>>& released,
                                  std::shared_ptr<MessageQueue>& releasedQueue) {
    std::vector<std::shared_ptr<MutexObject>> owned;
    owned.swap(thread.ownedMutexes);
    for (auto& mutex : owned) {
        mutex->abandon();
        try {
            released.push_back(std::move(mutex));
        } catch (const std::bad_alloc&) {
            // Dropped here, under the lock: a mutex's destructor needs only the name lock.
        }
    }
    dropQueueLocked(thread, releasedQueue);
}

ThreadState::~ThreadState() {
    std::vector<std::shared_ptr<KernelObject>> released;
    std::shared_ptr<MessageQueue> releasedQueue;
    KernelLock kernel;
    releaseThreadResourcesLocked(*this, released, releasedQueue);
}

}  // namespace kvx::platform

extern "C" DWORD GetCurrentThreadId(void) {
    return kvx::platform::currentThreadState().id;
}
