#include "kvxlang/analysis/node_pool.h"

namespace kvxlang {

bool NodePool::reset() {
    // Every object is value-initialised when it is made, so the bytes need no clearing here.
    if (!memory_) {
        memory_.reset(new (std::nothrow) unsigned char[capacity_]);
        if (!memory_) return false;
    }
    used_ = 0;
    return true;
}

void* NodePool::allocate(size_t size) {
    if (!memory_) return nullptr;
    const size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (rounded < size || rounded > capacity_ - used_) return nullptr;
    void* p = memory_.get() + used_;
    used_ += rounded;
    return p;
}

}  // namespace kvxlang
