// Full-width forms used when a unit's text is normalised before analysis.
#pragma once

#include <cstdint>

namespace kvxlang {

// Full-width Shift_JIS code of each ASCII character 0x20..0x7E (lowercase letters become
// uppercase, the backslash becomes the yen sign, the tilde the overline).
extern const uint16_t kFullWidthOfAscii[95];

// Full-width code of each half-width katakana byte 0xA1..0xDD, and its voiced (with "ﾞ") and
// semi-voiced (with "ﾟ") forms, 0 where it has none.
extern const uint16_t kFullWidthOfHalfKana[61];
extern const uint16_t kVoicedOfHalfKana[61];
extern const uint16_t kSemiVoicedOfHalfKana[61];

}  // namespace kvxlang
