// KvxQueue: a first-in first-out queue of pointers shared between threads.
//
// Two manual-reset events tell waiters about the queue's state: not-empty is signalled while
// the queue holds an element, not-full while it holds fewer than its capacity. Nodes come
// from the queue's own private heap and are recycled through a free list, so a steady flow
// of elements allocates nothing. The queue never owns what its elements point to.
#pragma once

#include <cstdint>

#include "kvxapi/framework/event.h"
#include "kvxapi/framework/kvx_object.h"
#include "kvxapi/framework/private_heap.h"
#include "platform/win32.h"

namespace kvx::api {

class KvxQueue : public KvxObject {
  public:
    static constexpr uint32_t kUnlimited = 0xFFFFFFFFu;

    KvxQueue();
    ~KvxQueue() override;

    // Creates the node heap and the two events; capacity 0 means kUnlimited. A queue used
    // before is emptied first.
    bool initialize(uint32_t capacity);
    // Appends data; KVXERR_QUEUEFULL at capacity, KVXERR_INVALHANDLE before initialize.
    bool push(void* data);
    // Removes and returns the oldest element; null when the queue is empty.
    void* pop();
    // The oldest element without removing it; null when the queue is empty.
    void* peek();
    uint32_t count();
    // Removes every element (without destroying what they point to) and frees all nodes.
    void clear();
    // Clears the queue and releases its heap and events.
    void close();

    // Holds the queue's lock across several operations (the lock is re-entrant).
    void lock();
    void unlock();

    HANDLE notEmptyEvent() const { return notEmpty_.handle(); }
    HANDLE notFullEvent() const { return notFull_.handle(); }

  private:
    struct Node {
        Node* previous;
        Node* next;
        void* data;
    };

    void clearLocked();

    CRITICAL_SECTION section_;
    KvxPrivateHeap nodeHeap_;
    KvxEvent notEmpty_;
    KvxEvent notFull_;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* free_ = nullptr;
    uint32_t capacity_ = kUnlimited;
    uint32_t count_ = 0;
    bool ready_ = false;
};

// Holds a queue's lock for a scope.
class QueueLock {
  public:
    explicit QueueLock(KvxQueue& queue) : queue_(queue) { queue_.lock(); }
    ~QueueLock() { queue_.unlock(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

  private:
    KvxQueue& queue_;
};

}  // namespace kvx::api
