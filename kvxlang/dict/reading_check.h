// The rules a registered reading must follow: katakana written in whole morae, at most one
// accent mark per segment, and no segment starting with a mark, "ッ" or "ー".
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvxlang {

// Checks a normalised reading (full-width characters, "－" already turned into "ー").
// Returns 0 or the LNG2RET_ code of the first broken rule, from left to right.
int32_t checkReading(const uint16_t* reading, size_t length);

}  // namespace kvxlang
