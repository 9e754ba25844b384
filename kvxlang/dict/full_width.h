// Character normalisation of dictionary words: every character of a surface or reading
// becomes one two-byte full-width Shift_JIS character, so that words compare code by code.
#pragma once

#include <cstdint>

namespace kvxlang {

// Full-width characters that the word rules test by code.
constexpr uint16_t kFullSpace = 0x8140;      // "　"
constexpr uint16_t kLongVowelMark = 0x815B;  // "ー"
constexpr uint16_t kAccentMark = 0x8166;     // "’"
constexpr uint16_t kSegmentMark = 0x8151;    // "＿"
constexpr uint16_t kFullMinus = 0x817C;      // "－"
constexpr uint16_t kGreaterThan = 0x8184;    // "＞"
constexpr uint16_t kSmallTsu = 0x8362;       // "ッ"

struct NormalisedChar {
    uint16_t code;     // the full-width character, lead byte in the high half
    uint8_t consumed;  // input bytes it stood for: 1 or 2
};

// Normalises the character that starts with byte `first`; `next` is the byte after it (0 at
// the end of the text). ASCII and half-width katakana become their full-width forms (a
// half-width voicing mark after a letter is merged into it or swallowed), full-width
// lower-case letters become upper-case, other two-byte characters stay as they are, and
// anything else (control bytes, stray marks, a lead byte without a valid trail byte) becomes
// the full-width space standing for one byte.
NormalisedChar normaliseChar(uint8_t first, uint8_t next);

// True for a valid second byte of a two-byte Shift_JIS character.
inline bool isTrailByte(uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The katakana of the word rules: "ァ" to "ヶ" (0x8340 to 0x8396).
inline bool isKatakana(uint16_t code) {
    return code >= 0x8340 && code <= 0x8396 && code != 0x837F;
}

// Hiragana "ぁ" to "ん" (and the three codes after it) become the katakana of the same sound;
// other characters are returned unchanged.
uint16_t hiraganaToKatakana(uint16_t code);

}  // namespace kvxlang
