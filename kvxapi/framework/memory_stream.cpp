#include "kvxapi/framework/memory_stream.h"

#include <cstring>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

KvxMemoryStream::~KvxMemoryStream() {
    release();
}

void KvxMemoryStream::release() {
    free(buffer_);
    buffer_ = nullptr;
    capacity_ = size_ = position_ = 0;
}

void KvxMemoryStream::clear() {
    size_ = position_ = 0;
}

bool KvxMemoryStream::reserve(size_t bytes) {
    if (bytes <= capacity_) return true;
    if (bytes > SIZE_MAX - kGrowthStep) return fail(KVXERR_NOMEM);
    size_t capacity = (bytes + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    void* grown = realloc(buffer_, capacity, HEAP_ZERO_MEMORY);
    if (grown == nullptr) return false;
    buffer_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return true;
}

bool KvxMemoryStream::resize(size_t bytes) {
    if (!reserve(bytes)) return false;
    // Bytes given up and taken again must read as zero, like fresh ones.
    if (bytes > size_) std::memset(buffer_ + size_, 0, bytes - size_);
    size_ = bytes;
    if (position_ > size_) position_ = size_;
    return true;
}

bool KvxMemoryStream::write(const void* data, size_t bytes) {
    if (bytes == 0) return true;
    if (data == nullptr || bytes > SIZE_MAX - position_) return fail(KVXERR_INVALPARAM);
    size_t end = position_ + bytes;
    if (end > size_ && !resize(end)) return false;
    std::memcpy(buffer_ + position_, data, bytes);
    position_ = end;
    return true;
}

size_t KvxMemoryStream::read(void* buffer, size_t bytes) {
    size_t available = size_ - position_;
    if (bytes > available) bytes = available;
    if (bytes == 0 || buffer == nullptr) return 0;
    std::memcpy(buffer, buffer_ + position_, bytes);
    position_ += bytes;
    return bytes;
}

bool KvxMemoryStream::seek(int64_t offset, DWORD origin, size_t* position) {
    int64_t base;
    switch (origin) {
        case FILE_BEGIN:
            base = 0;
            if (offset < 0) offset = 0;
            break;
        case FILE_CURRENT:
            base = static_cast<int64_t>(position_);
            break;
        case FILE_END:
            base = static_cast<int64_t>(size_);
            break;
        default:
            return fail(KVXERR_INVALPARAM);
    }
    // Sizes are far below the int64 range, so base + offset cannot overflow for any offset
    // that can land inside the stream; larger offsets are refused first.
    if (offset > static_cast<int64_t>(size_) || offset < -static_cast<int64_t>(size_) - 1) {
        return fail(KVXERR_INVALPARAM);
    }
    int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(size_)) return fail(KVXERR_INVALPARAM);
    position_ = static_cast<size_t>(target);
    if (position != nullptr) *position = position_;
    return true;
}

}  // namespace kvx::api
