// The output formats the engine can describe: one format flag per rate, channel count and
// sample size, for the PCM and mu-law format tags.
#pragma once

#include <cstdint>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

// Fills format (cbSize 0) for a PCM or mu-law tag and exactly one table flag; false for any
// other tag or flag, leaving format untouched.
bool fillWaveFormat(int32_t formatTag, uint32_t formatFlag, WAVEFORMATEX* format);

}  // namespace kvx::api
