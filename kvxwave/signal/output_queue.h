// The encoded audio of the reading unit being delivered, handed out across generate calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx::wave::signal {

class OutputQueue {
  public:
    void clear() {
        bytes_.clear();
        read_ = 0;
    }
    size_t pending() const { return bytes_.size() - read_; }
    bool empty() const { return pending() == 0; }
    // Copies up to `capacity` queued bytes to out and returns how many.
    size_t take(uint8_t* out, size_t capacity);
    // The queue's bytes, for encoders that append and effects that rewrite them.
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    size_t read_ = 0;
};

}  // namespace kvx::wave::signal
