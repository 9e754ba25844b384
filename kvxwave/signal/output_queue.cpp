#include "kvxwave/signal/output_queue.h"

#include <cstring>

namespace kvx::wave::signal {

size_t OutputQueue::take(uint8_t* out, size_t capacity) {
    const size_t n = pending() < capacity ? pending() : capacity;
    if (n > 0) std::memcpy(out, bytes_.data() + read_, n);
    read_ += n;
    if (read_ == bytes_.size()) clear();
    return n;
}

}  // namespace kvx::wave::signal
