#include "kvxlang/analysis/phrase_chunk_builder.h"

#include "kvxlang/kvxlang.h"

namespace kvxlang {

// Until the word attributes that decide chunk edges are read, every word is a chunk of its own
// without a dependency target: the writer then reads the words with their own accents.
int32_t buildPhraseChunks(UnitContext& unit, NodePool& pool) {
    PhraseChunk* last = nullptr;
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        PhraseChunk* c = pool.make<PhraseChunk>();
        if (c == nullptr) return LNG2RET_NOMEM;
        c->firstWord = c->lastWord = w;
        c->type = 999;
        c->prev = last;
        if (last != nullptr) {
            last->next = c;
        } else {
            unit.firstChunk = c;
        }
        w->chunk = c;
        last = c;
    }
    unit.lastChunk = last;
    return 0;
}

}  // namespace kvxlang
