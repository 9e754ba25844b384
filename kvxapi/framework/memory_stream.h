// KvxMemoryStream: a byte buffer with a size and a read/write position.
//
// The buffer lives on the object's heap and grows in steps of one page; bytes it gains are
// zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvxapi/framework/kvx_object.h"

namespace kvx::api {

class KvxMemoryStream : public KvxObject {
  public:
    static constexpr size_t kGrowthStep = 4096;

    explicit KvxMemoryStream(HANDLE heap = nullptr) : KvxObject(heap) {}
    ~KvxMemoryStream() override;

    // Sets the size; bytes beyond the old size are zero. The position is kept but never
    // left beyond the size. KVXERR_NOMEM when the buffer cannot grow.
    bool resize(size_t bytes);
    // Writes at the position, growing the stream as needed, and advances the position.
    bool write(const void* data, size_t bytes);
    // Reads up to `bytes` from the position and advances it; returns the count read.
    size_t read(void* buffer, size_t bytes);
    // Moves the position relative to FILE_BEGIN, FILE_CURRENT or FILE_END. A target before
    // the start clamps to 0 when seeking from the start and is KVXERR_INVALPARAM otherwise;
    // a target past the end is KVXERR_INVALPARAM.
    bool seek(int64_t offset, DWORD origin, size_t* position);
    // Size 0, position 0; the buffer is kept for reuse.
    void clear();
    // Frees the buffer.
    void release();

    char* data() { return buffer_; }
    const char* data() const { return buffer_; }
    size_t size() const { return size_; }
    size_t position() const { return position_; }

  private:
    bool reserve(size_t bytes);

    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t size_ = 0;
    size_t position_ = 0;
};

}  // namespace kvx::api
