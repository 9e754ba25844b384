// The output formats the engine can describe: one format flag per rate, channel count and
// sample size, for the PCM and mu-law format tags.
#pragma once

#include <cstdint>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

// Rows of the format table: rates 11025, 22050, 44100, 8000, 16000, each with mono 8-bit,
// stereo 8-bit, mono 16-bit and stereo 16-bit.
constexpr unsigned kWaveFormatRows = 20;

// The flag of row `row` (below kWaveFormatRows): bits 0-11 for the first twelve rows, bits
// 24-31 for the other eight.
uint32_t formatFlagOfRow(unsigned row);

// Fills format (cbSize 0) for a PCM or mu-law tag and exactly one table flag; false for any
// other tag or flag, leaving format untouched.
bool fillWaveFormat(int32_t formatTag, uint32_t formatFlag, WAVEFORMATEX* format);

}  // namespace kvx::api
