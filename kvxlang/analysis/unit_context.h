// The analysis data of one unit while its phonetic symbol string is prepared and written: the
// word list, the chunk list, the mora code buffer, the per-unit flags and the unit's result.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kvxlang/analysis/phrase_chunk.h"
#include "kvxlang/analysis/word_node.h"

namespace kvxlang {

struct UnitContext {
    // The unit's words in text order (without the lattice's start and end words).
    WordNode* firstNode = nullptr;
    WordNode* lastNode = nullptr;
    PhraseChunk* firstChunk = nullptr;
    PhraseChunk* lastChunk = nullptr;

    bool readSymbols = false;          // the sign mode asks for symbols to be read aloud
    bool keepReadingSpelling = false;  // morae keep their reading's spelling (reading command)

    // Set while preparing the nodes.
    bool noPause = false;              // the unit's final boundary takes no pause
    uint8_t lonePunctuationState = 0;  // state of a lone unread punctuation mark, 0 none
    // Divided-text ends of the unit's last word, once removed (kept for the writer).
    uint8_t loneWordEnds = 0;
    uint8_t loneSentenceEnd = 0;
    std::vector<uint16_t> moraCodes;  // mora codes of all nodes; nodes point into it
    size_t moraCodesUsed = 0;
    std::deque<WordNode> addedNodes;  // nodes made while preparing (parts of split words)

    // The unit's phonetic symbol string, Shift_JIS.
    std::string result;
};

}  // namespace kvxlang
