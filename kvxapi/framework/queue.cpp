#include "kvxapi/framework/queue.h"

#include "kvxapi/kvxapi.h"

namespace kvx::api {

KvxQueue::KvxQueue() {
    InitializeCriticalSection(&section_);
}

KvxQueue::~KvxQueue() {
    close();
    DeleteCriticalSection(&section_);
}

void KvxQueue::lock() {
    EnterCriticalSection(&section_);
}

void KvxQueue::unlock() {
    LeaveCriticalSection(&section_);
}

bool KvxQueue::initialize(uint32_t capacity) {
    QueueLock guard(*this);
    clearLocked();
    ready_ = false;
    if (!nodeHeap_.create(0, 0, 0) || !notEmpty_.create(true, false) ||
        !notFull_.create(true, true)) {
        return false;
    }
    capacity_ = capacity == 0 ? kUnlimited : capacity;
    ready_ = true;
    return true;
}

bool KvxQueue::push(void* data) {
    QueueLock guard(*this);
    if (!ready_) return fail(KVXERR_INVALHANDLE);
    if (count_ >= capacity_) return fail(KVXERR_QUEUEFULL);
    Node* node = free_;
    if (node != nullptr) {
        free_ = node->next;
    } else {
        node = static_cast<Node*>(HeapAlloc(nodeHeap_.heap(), 0, sizeof(Node)));
        if (node == nullptr) return fail(KVXERR_NOMEM);
    }
    node->previous = tail_;
    node->next = nullptr;
    node->data = data;
    if (tail_ != nullptr) {
        tail_->next = node;
    } else {
        head_ = node;
    }
    tail_ = node;
    ++count_;
    if (count_ == 1) notEmpty_.set();
    if (count_ >= capacity_) notFull_.reset();
    return true;
}

void* KvxQueue::pop() {
    QueueLock guard(*this);
    Node* node = head_;
    if (node == nullptr) return nullptr;
    head_ = node->next;
    if (head_ != nullptr) {
        head_->previous = nullptr;
    } else {
        tail_ = nullptr;
    }
    void* data = node->data;
    node->next = free_;
    free_ = node;
    if (count_ == capacity_) notFull_.set();
    --count_;
    if (count_ == 0) notEmpty_.reset();
    return data;
}

void* KvxQueue::peek() {
    QueueLock guard(*this);
    return head_ != nullptr ? head_->data : nullptr;
}

uint32_t KvxQueue::count() {
    QueueLock guard(*this);
    return count_;
}

void KvxQueue::clearLocked() {
    while (pop() != nullptr) {
    }
    // Destroying the node heap would release the nodes as a whole; freeing them one by one
    // keeps the heap usable for the next elements.
    while (free_ != nullptr) {
        Node* next = free_->next;
        HeapFree(nodeHeap_.heap(), 0, free_);
        free_ = next;
    }
}

void KvxQueue::clear() {
    QueueLock guard(*this);
    clearLocked();
}

void KvxQueue::close() {
    QueueLock guard(*this);
    clearLocked();
    ready_ = false;
    notEmpty_.close();
    notFull_.close();
    nodeHeap_.close();
    capacity_ = kUnlimited;
}

}  // namespace kvx::api
