// A phrase chunk: a run of consecutive words of one unit (a bunsetsu) with the later chunk that
// it modifies. Chunks form a doubly linked list in text order.
#pragma once

#include <cstdint>

namespace kvxlang {

struct WordNode;

struct PhraseChunk {
    uint16_t type = 0;          // 1..10, 998 or 999
    uint16_t modifierKind = 0;  // 1..56, 998 or 999, 0 none
    WordNode* firstWord = nullptr;
    WordNode* lastWord = nullptr;  // both null once every word of the chunk was removed
    PhraseChunk* target = nullptr;
    uint16_t relationType = 0;  // 0..7, 0 while there is no target
    uint16_t strength = 0;      // 0..9
    PhraseChunk* prev = nullptr;
    PhraseChunk* next = nullptr;
    void* candidates = nullptr;  // scratch of the dependency analysis
    // Set while the unit's string is written: 0-based position of the chunk in the unit and the
    // number of morae from the unit's start through the end of this chunk.
    uint16_t index = 0;
    uint16_t cumulativeMorae = 0;
};

inline bool chunkIsEmpty(const PhraseChunk& c) {
    return c.firstWord == nullptr;
}

}  // namespace kvxlang
