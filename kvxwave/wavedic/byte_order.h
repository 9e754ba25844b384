// Little-endian field reads from the mapped file; callers check the bounds first.
#pragma once

#include <cstdint>

namespace kvx::wave::wavedic {

inline uint16_t loadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline int16_t loadS16(const uint8_t* p) {
    return static_cast<int16_t>(loadU16(p));
}

inline uint32_t loadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace kvx::wave::wavedic
