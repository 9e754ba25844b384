// What a wave dictionary holds, read from its 256-byte header without opening the voice.
#pragma once

#include <cstdint>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

constexpr unsigned kPitchLevels = 5;
constexpr unsigned kWaveDictionaryHeaderBytes = 256;

// Reads the header of the wave dictionary at path into *info and, when pitchHz is given, the
// base frequencies of pitch levels 1..5 in whole hertz. Returns 0 or the failure's code:
// KVXERR_INVALPARAM (null path or info), KVXERR_WAVEDICNAME (the file does not open),
// KVXERR_WAVEDICFORMAT (shorter than a header, wrong identifier, unreadable date),
// KVXERR_SYSTEM (reading failed). Nothing is written on failure.
uint32_t readWaveDictionaryInfo(const char* path, KVX_WAVEDICINFO* info,
                                uint16_t (*pitchHz)[kPitchLevels] = nullptr);

// The same over a header already read: KVXERR_WAVEDICFORMAT for a wrong identifier or an
// unreadable date, 0 otherwise.
uint32_t decodeWaveDictionaryHeader(const uint8_t (&header)[kWaveDictionaryHeaderBytes],
                                    KVX_WAVEDICINFO* info,
                                    uint16_t (*pitchHz)[kPitchLevels] = nullptr);

}  // namespace kvx::api
