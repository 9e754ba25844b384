// G.711 mu-law expansion of recorded samples.
#pragma once

#include <cstdint>

namespace kvx::wave::wavedic {

// The standard G.711 expansion of one mu-law byte to a 16-bit linear sample (range +-32124).
int16_t muLawExpand(uint8_t code);

// The byte with its two nibbles exchanged (the storage form of sample coding 3).
inline uint8_t swapNibbles(uint8_t byte) {
    return static_cast<uint8_t>((byte >> 4) | (byte << 4));
}

}  // namespace kvx::wave::wavedic
