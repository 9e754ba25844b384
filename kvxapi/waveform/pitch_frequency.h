// The choice of a pitch level for a frequency asked for in hertz.
#pragma once

#include <cstdint>

#include "kvxapi/formats/wave_dictionary_info.h"

namespace kvx::api {

// Requests that name the lowest and the highest level whatever their frequencies.
constexpr uint32_t kLowestPitchRequest = 0;
constexpr uint32_t kHighestPitchRequest = 0xFFFF;

// The level (1..5) for `frequency` given the base frequencies of levels 1..5: the two end
// requests select levels 1 and 5; any other value must lie between the base frequencies of
// levels 1 and 5 inclusive and selects the lowest level whose midpoint with the next level
// (rounded down) it does not exceed, or level 5. 0 when the value is out of range.
int32_t pitchLevelOfFrequency(const uint16_t (&levelHz)[kPitchLevels], uint32_t frequency);

}  // namespace kvx::api
