// Conversion of a word's katakana reading into mora codes of the mora table.
#pragma once

#include <cstdint>

#include "kvxlang/analysis/word_node.h"
#include "kvxlang/reading/mora_table.h"

namespace kvxlang {

// The next free place of the unit's mora code buffer, and the mora code written last, which
// carries from one word to the next inside a phrase.
struct MoraCodeCursor {
    uint16_t* next = nullptr;
    uint16_t* end = nullptr;
    uint16_t previous = kMoraNone;
    bool keepSpelling = false;  // store the matched forms, not their normalised codes
};

// Converts node.reading (node.readingLength two-byte characters) into mora codes at the cursor,
// sets node.moraCodes and node.moraCount, and for a reading that carries "’" (where the node
// may take its accent from it) the node's word accent and accent position. Characters that no
// mora form matches are skipped. Codes beyond the end of the buffer are dropped.
void convertReadingToMorae(WordNode& node, MoraCodeCursor& cursor);

}  // namespace kvxlang
