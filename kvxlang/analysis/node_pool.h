// The arena in which all of one unit's analysis data lives: runs, positions, lattice nodes and
// the records made for them. It is emptied before every unit and never frees single objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace kvxlang {

class NodePool {
  public:
    // 512 KiB where pointers take 4 bytes; hosts with wider pointers get as many nodes' worth.
    static constexpr size_t kDefaultCapacity = 524288 * (sizeof(void*) / 4);

    // The memory is taken on the first reset, so that a handle that never analyses costs nothing.
    explicit NodePool(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // Empties the pool. False when the arena cannot be allocated.
    bool reset();

    // `size` bytes rounded up to a multiple of 4 (8 on hosts whose pointers need it), not
    // cleared; null when the pool is exhausted.
    void* allocate(size_t size);

    // A value-initialised object of T in the pool, or null when the pool is exhausted. T must be
    // trivially destructible: nothing in the pool is ever destroyed.
    template <typename T>
    T* make() {
        static_assert(std::is_trivially_destructible<T>::value, "pool objects are never destroyed");
        void* p = allocate(sizeof(T));
        return p != nullptr ? new (p) T() : nullptr;
    }
    template <typename T>
    T* makeArray(size_t count) {
        static_assert(std::is_trivially_destructible<T>::value, "pool objects are never destroyed");
        if (count == 0 || count > capacity_ / sizeof(T)) return nullptr;
        void* p = allocate(sizeof(T) * count);
        if (p == nullptr) return nullptr;
        T* first = static_cast<T*>(p);
        for (size_t i = 0; i < count; ++i) new (first + i) T();
        return first;
    }

    size_t used() const { return used_; }
    size_t capacity() const { return capacity_; }

  private:
    static constexpr size_t kAlignment = alignof(void*) > 4 ? alignof(void*) : 4;
    std::unique_ptr<unsigned char[]> memory_;
    size_t capacity_;
    size_t used_ = 0;
};

}  // namespace kvxlang
