#include "kvxwave/signal/mu_law.h"

namespace kvx::wave::signal {
namespace {

constexpr int kClip = 32635;
constexpr int kBias = 132;

// Segment of a biased magnitude, indexed by its bits 7..14.
int segmentOf(int biased) {
    int segment = 0;
    for (int v = (biased >> 7) & 0xFF; v > 1; v >>= 1) ++segment;
    return segment;
}

}  // namespace

uint8_t muLawCompress(int16_t sample) {
    int x = sample;
    const int sign = x < 0 ? 0x80 : 0x00;
    if (x < 0) x = -x;
    if (x > kClip) x = kClip;
    x += kBias;
    const int segment = segmentOf(x);
    const int mantissa = (x >> (segment + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (segment << 4) | mantissa));
}

}  // namespace kvx::wave::signal
