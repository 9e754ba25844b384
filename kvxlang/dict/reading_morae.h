// The morae a registered reading may be written in: single katakana (not "ヰ" or "ヱ"), the
// long-vowel mark, contracted sounds and the nasal forms marked with "゜" or "＆".
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvxlang {

struct ReadingMora {
    uint16_t chars[4];  // full-width characters, 0 after the last
    uint8_t length;     // 1..4
};

// Sorted by characters, so that the morae starting with one character are adjacent.
extern const ReadingMora kReadingMorae[];
extern const size_t kReadingMoraCount;

// Length in characters of the longest mora that starts text[0..length); 0 when none does.
size_t longestReadingMora(const uint16_t* text, size_t length);

}  // namespace kvxlang
