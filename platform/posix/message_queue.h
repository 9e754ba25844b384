// A thread's queue of posted messages; guarded by the kernel lock like every waitable state.
#pragma once

#include <deque>
#include <memory>

#include "platform/posix/wait_core.h"

namespace kvx::platform {

class MessageQueue {
  public:
    static constexpr size_t kCapacity = 10000;
    explicit MessageQueue(DWORD owner) : owner_(owner) {}
    DWORD owner() const { return owner_; }

    // The rest under the kernel lock.
    bool hasMatching(const MessageFilter& filter) const;
    // False (ERROR_NOT_ENOUGH_QUOTA) when full. Wakes the owner if it waits for messages.
    bool post(const MSG& message);
    bool take(const MessageFilter& filter, bool remove, MSG* out);
    void discardWindow(HWND window);
    void setWaiter(Waiter* waiter) { waiter_ = waiter; }
    Waiter* waiter() const { return waiter_; }

  private:
    DWORD owner_;
    std::deque<MSG> messages_;
    Waiter* waiter_ = nullptr;
};

// Under the kernel lock: the calling thread's queue, made on first use (null when out of memory).
MessageQueue* queueOfCurrentThreadLocked();
// Under the kernel lock: makes the queue of a thread being started by the layer.
bool registerQueueLocked(DWORD threadId);
// Under the kernel lock: forgets the thread's queue and destroys its windows; the queue's
// last reference may go into `released`.
void dropQueueLocked(ThreadState& thread, std::shared_ptr<MessageQueue>& released);
void dropQueueOfThreadLocked(DWORD threadId, std::shared_ptr<MessageQueue>& released);

}  // namespace kvx::platform
