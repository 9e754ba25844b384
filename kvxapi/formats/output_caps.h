// Which output formats a wave dictionary can produce, and whether a host's format is one.
#pragma once

#include <cstdint>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

// The format flag the dictionary at path offers for formatTag (its own rate, mono, 16-bit
// for PCM and 8-bit for mu-law) and its voice flags. Returns 0 or the failure's code: those
// of readWaveDictionaryInfo, KVXERR_INVALPARAM for null outputs, KVXERR_WAVEFORMAT for a tag
// or a native rate the table does not hold. Nothing is written on failure.
uint32_t waveOutputCaps(const char* path, int32_t formatTag, int32_t* voiceFlags,
                        int32_t* formatFlag);

// 0 when `requested` is a format the dictionary at path can produce (byte for byte one of
// the formats of its flags, with no extra bytes); otherwise the code of waveOutputCaps or
// KVXERR_WAVEFORMAT.
uint32_t checkOutputFormat(const char* path, const WAVEFORMATEX& requested);

}  // namespace kvx::api
