#include "kvxwave/wavedic/mu_law.h"

namespace kvx::wave::wavedic {

int16_t muLawExpand(uint8_t code) {
    // Bytes are stored complemented: sign bit, 3-bit segment, 4-bit mantissa. The magnitude
    // is ((mantissa << 3) + bias) << segment, less the bias.
    constexpr int kBias = 0x84;
    const int inverted = static_cast<uint8_t>(~code);
    const int segment = (inverted >> 4) & 0x07;
    const int magnitude = ((((inverted & 0x0F) << 3) + kBias) << segment) - kBias;
    return static_cast<int16_t>((inverted & 0x80) ? -magnitude : magnitude);
}

}  // namespace kvx::wave::wavedic
