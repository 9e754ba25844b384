// Tables of waveform assembly: volume gains and the raised-cosine windows of the joins.
#pragma once

#include <cstdint>

namespace kvx::wave::signal {

// Gain of volume level 0..9 (value / 32768), without and with the tone filter.
extern const uint16_t kVolumeGain[10][2];

// Rising raised-cosine window in Q10: kRaisedCosine[k] = round(1024 x (0.5 - 0.5 cos(pi k /
// 1024))) for k = 0 .. 1024.
const uint16_t* raisedCosine();

// The cross-fade length (7, 15, 31, 47, 63, 79 or 95) for an available overlap.
int crossFadeLength(int available);

}  // namespace kvx::wave::signal
