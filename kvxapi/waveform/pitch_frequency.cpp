#include "kvxapi/waveform/pitch_frequency.h"

namespace kvx::api {

int32_t pitchLevelOfFrequency(const uint16_t (&levelHz)[kPitchLevels], uint32_t frequency) {
    if (frequency == kLowestPitchRequest) return 1;
    if (frequency == kHighestPitchRequest) return static_cast<int32_t>(kPitchLevels);
    if (frequency < levelHz[0] || frequency > levelHz[kPitchLevels - 1]) return 0;
    for (unsigned level = 0; level + 1 < kPitchLevels; ++level) {
        uint32_t midpoint = (static_cast<uint32_t>(levelHz[level]) + levelHz[level + 1]) / 2;
        if (frequency <= midpoint) return static_cast<int32_t>(level + 1);
    }
    return static_cast<int32_t>(kPitchLevels);
}

}  // namespace kvx::api
