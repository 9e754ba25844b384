// The double-byte mapping table of code page 932 (generated into cp932_table.cpp).
#pragma once

#include <stdint.h>

namespace kvx::platform {

// Lead bytes 0x81-0x9F and 0xE0-0xFC; trail bytes 0x40-0x7E and 0x80-0xFC.
constexpr int kCp932LeadCount = 60;
constexpr int kCp932TrailCount = 188;

// UTF-16 value of lead/trail pair (by index), 0 when Windows leaves the pair undefined.
extern const uint16_t kCp932DoubleByte[kCp932LeadCount * kCp932TrailCount];

inline bool isCp932LeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool isCp932TrailByte(uint8_t b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
inline int cp932LeadIndex(uint8_t b) {
    return b <= 0x9F ? b - 0x81 : b - 0xE0 + 31;
}
inline int cp932TrailIndex(uint8_t b) {
    return b <= 0x7E ? b - 0x40 : b - 0x80 + 63;
}

}  // namespace kvx::platform
