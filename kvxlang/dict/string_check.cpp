/*
 * Checks a string as registration would read it, without registering it. The text is normalised,
 * its characters are counted, and the kind chooses the rules: a length limit for surfaces,
 * checkReadingString for readings, and for letter codes a length limit plus Latin letters, digits
 * and minus only.
 */
#include "kvxlang/dict/string_check.h"

#include <vector>

#include "kvxlang/dict/full_width.h"
#include "kvxlang/dict/word_entry.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

namespace {

constexpr size_t kMaxLetterCodeChars = 24;

bool isLatinLetter(uint16_t c) {
    return (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A);
}
bool isDigit(uint16_t c) {
    return c >= 0x824F && c <= 0x8258;
}

// Applies the reading rules one character at a time after the length limit, without matching whole
// morae.
int32_t checkReadingString(const std::vector<uint16_t>& chars) {
    if (chars.size() > kMaxReadingChars) return LNG2RET_READSTRLEN;
    size_t j = 0;  // characters since the start of the segment
    bool accented = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        const uint16_t c = chars[i];
        if (c == kSegmentMark) {
            if (i + 1 < chars.size() && chars[i + 1] == kGreaterThan) return LNG2RET_ACCENTTOP;
            accented = false;
            j = 0;
        } else if (c == kAccentMark) {
            if (j == 0) return LNG2RET_ACCENTTOP;
            if (accented) return LNG2RET_ACCENTMULTI;
            accented = true;
        } else if (c == kLongVowelMark) {
            if (j == 0) return LNG2RET_MACRONTOP;
            if (i > 0 && chars[i - 1] == kSmallTsu) return LNG2RET_CONSONANTMACRON;
        } else {
            if (c == kSmallTsu && j == 0) return LNG2RET_CONSONANTTOP;
            if (!isKatakana(c)) return LNG2RET_NOTKANA;
        }
        ++j;
    }
    return 0;
}

}  // namespace

int32_t checkStringParam(const char* text, int32_t kind, uint32_t* count) {
    if (text == nullptr || kind < kStringSurface || kind > kStringLetterCodeAlt) {
        return LNG2RET_INVALPARAM;
    }
    // The characters as registration reads them: a reading's hiragana count as katakana
    // and its "－" as "ー", and the spaces registration leaves out are left out here too.
    std::vector<uint16_t> chars;
    uint32_t characters = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    // Each step normalises one character, so i advances by 1 or 2 bytes; bytes[i + 1] is read only
    // while bytes[i] is not NUL, so at worst it is the terminator.
    for (size_t i = 0; bytes[i] != 0;) {
        const NormalisedChar c = normaliseChar(bytes[i], bytes[i + 1]);
        // Spaces are recognised on the raw bytes, half-width 0x20 or full-width 0x8140, because
        // normalisation also turns control bytes and stray bytes into full-width spaces, and those
        // are not skipped.
        const bool space = bytes[i] == ' ' || (bytes[i] == 0x81 && bytes[i + 1] == 0x40);
        i += c.consumed;
        // The count covers every character of the text, skipped spaces included, while chars holds
        // only what the rules test.
        ++characters;
        if (kind != kStringReading) {
            chars.push_back(c.code);
        } else if (!space) {
            const uint16_t code = hiraganaToKatakana(c.code);
            chars.push_back(code == kFullMinus ? kLongVowelMark : code);
        }
    }
    if (count != nullptr) *count = characters;

    switch (kind) {
        case kStringSurface:
            return chars.size() > kMaxSurfaceChars ? LNG2RET_WRITESTRLEN : 0;
        case kStringReading:
            return checkReadingString(chars);
        default:
            if (chars.size() > kMaxLetterCodeChars) return LNG2RET_WRITESTRLEN;
            for (const uint16_t c : chars) {
                if (!isLatinLetter(c) && !isDigit(c) && c != kFullMinus) return LNG2RET_NOTKANA;
            }
            return 0;
    }
}

}  // namespace kvxlang
