/*
 * Checks a normalised reading by walking it one mora at a time. Segment and accent marks are
 * handled where they stand, and each run of kana is split by longestReadingMora, which searches
 * the sorted mora table.
 */
#include "kvxlang/dict/reading_check.h"

#include <algorithm>

#include "kvxlang/dict/full_width.h"
#include "kvxlang/dict/reading_morae.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

namespace {

// The two overloads let one comparator take a table entry and a character in either order, as
// equal_range needs.
uint16_t firstChar(const ReadingMora& mora) {
    return mora.chars[0];
}
uint16_t firstChar(uint16_t c) {
    return c;
}

}  // namespace

size_t longestReadingMora(const uint16_t* text, size_t length) {
    if (length == 0) return 0;
    const ReadingMora* begin = kReadingMorae;
    const ReadingMora* end = kReadingMorae + kReadingMoraCount;
    // The candidates are the morae that begin with this character.
    auto range = std::equal_range(begin, end, text[0], [](const auto& a, const auto& b) {
        return firstChar(a) < firstChar(b);
    });
    size_t best = 0;
    for (const ReadingMora* mora = range.first; mora != range.second; ++mora) {
        // Only morae longer than the best so far that fit in the remaining text are tried; if
        // morae of length 1 and 2 both match, best ends at 2.
        if (mora->length <= best || mora->length > length) continue;
        if (std::equal(mora->chars, mora->chars + mora->length, text)) best = mora->length;
    }
    return best;
}

int32_t checkReading(const uint16_t* reading, size_t length) {
    if (length > 0 && reading[0] == kSegmentMark) return LNG2RET_ACCENTTOP;
    size_t moraeInSegment = 0;
    size_t morae = 0;
    bool accented = false;
    uint16_t previous = 0;
    for (size_t i = 0; i < length;) {
        const uint16_t c = reading[i];
        if (c == kSegmentMark) {
            // A segment mark as the last character would leave an empty segment.
            if (i + 1 == length) return LNG2RET_ACCENTTOP;
            moraeInSegment = 0;
            accented = false;
            ++i;
            continue;
        }
        if (c == kAccentMark) {
            if (moraeInSegment == 0) return LNG2RET_ACCENTTOP;
            if (accented) return LNG2RET_ACCENTMULTI;
            accented = true;
            ++i;
            continue;
        }
        if (!isKatakana(c) && c != kLongVowelMark) return LNG2RET_NOTKANA;
        const size_t moraLength = longestReadingMora(reading + i, length - i);
        if (moraLength == 0) return LNG2RET_NOTKANA;
        // A lone "ッ" may not open a segment, and "ー" may neither open one nor follow a lone "ッ";
        // previous is 0 after a longer mora, so "ー" is allowed after one.
        if (moraLength == 1 && c == kSmallTsu && moraeInSegment == 0) {
            return LNG2RET_CONSONANTTOP;
        }
        if (moraLength == 1 && c == kLongVowelMark) {
            if (moraeInSegment == 0) return LNG2RET_MACRONTOP;
            if (previous == kSmallTsu) return LNG2RET_CONSONANTMACRON;
        }
        previous = moraLength == 1 ? c : 0;
        ++moraeInSegment;
        ++morae;
        i += moraLength;
    }
    if (length > 0 && morae == 0) return LNG2RET_ACCENTTOP;  // marks alone
    return 0;
}

}  // namespace kvxlang
