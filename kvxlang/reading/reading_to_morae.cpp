#include "kvxlang/reading/reading_to_morae.h"

#include <algorithm>
#include <cstddef>

#include "kvxlang/dict/word_record.h"
#include "kvxlang/reading/phonetic_marks.h"

namespace kvxlang {
namespace {

// The longest form among the candidate codes [first, last) that matches the reading at i; the
// first in code order wins among forms of equal length. kMoraNone when none matches.
uint16_t longestMatch(const char* reading, size_t length, size_t i, uint16_t first, uint16_t last,
                      size_t* matchedLength) {
    for (size_t len = std::min<size_t>(3, length - i); len >= 1; --len) {
        for (uint16_t code = first; code < last; ++code) {
            if (moraFormLength(code) != len) continue;
            bool same = true;
            for (size_t k = 0; k < len && same; ++k)
                same = kMoraTable[code].kana[k] == characterAt(reading, i + k);
            if (same) {
                *matchedLength = len;
                return code;
            }
        }
    }
    return kMoraNone;
}

// Whether "’" in this node's reading sets its accent: tag words, split parts, nodes without an
// entry and user dictionary words carry their accent that way.
bool takesAccentFromReading(const WordNode& node) {
    return node.nodeKind == kNodeTagWord || node.nodeKind == kNodeSplitPart ||
           node.entry == nullptr || node.entry->recordKind == kRecordUser;
}

}  // namespace

void convertReadingToMorae(WordNode& node, MoraCodeCursor& cursor) {
    // Long vowels and the geminate cannot begin a phrase: the carried mora starts afresh.
    if (node.prev == nullptr || isBoundary(node.prev->boundaryState)) cursor.previous = kMoraNone;

    uint16_t* const start = cursor.next;
    size_t stored = 0;
    bool accentTaken = false;
    const size_t length = node.reading ? node.readingLength : 0;

    size_t i = 0;
    while (i < length) {
        const uint16_t c = characterAt(node.reading, i);
        if (c == kCharAccentInReading) {
            if (stored > 0 && !accentTaken && takesAccentFromReading(node)) {
                const size_t pos = std::min<size_t>(stored, INT8_MAX);
                node.wordAccent = static_cast<int8_t>(pos);
                node.accentPosition = static_cast<int16_t>(pos);
                accentTaken = true;
            }
            ++i;
            continue;
        }
        uint16_t first = 0, last = 0;
        size_t matched = 0;
        const uint16_t code = kanaCandidates(c, &first, &last)
                                  ? longestMatch(node.reading, length, i, first, last, &matched)
                                  : kMoraNone;
        if (code == kMoraNone) {
            ++i;
            continue;
        }
        i += matched;

        const bool isLong = code == kMoraLong || code == kMoraLongDash;
        if ((isLong && (cursor.previous == kMoraNone || cursor.previous == kMoraGeminate)) ||
            (code == kMoraGeminate && cursor.previous == kMoraNone))
            continue;  // dropped: it has nothing to lengthen or double
        if (cursor.next == cursor.end) continue;
        const uint16_t normalised = cursor.keepSpelling ? code : kMoraNormalisation[code];
        *cursor.next++ = normalised;
        ++stored;
        cursor.previous = normalised;
    }

    node.moraCodes = stored ? start : nullptr;
    node.moraCount = static_cast<int16_t>(std::min<size_t>(stored, INT16_MAX));
    if (node.wordAccent < 0) node.wordAccent = 0;
    if (node.accentPosition < 0) node.accentPosition = 0;
}

}  // namespace kvxlang
