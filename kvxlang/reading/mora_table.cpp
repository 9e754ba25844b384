#include "kvxlang/reading/mora_table.h"

#include <algorithm>

namespace kvxlang {

size_t moraFormLength(uint16_t code) {
    if (code >= kMoraCount) return 0;
    const MoraEntry& e = kMoraTable[code];
    return e.kana[2] ? 3 : e.kana[1] ? 2 : 1;
}

bool kanaCandidates(uint16_t character, uint16_t* first, uint16_t* last) {
    const KanaIndexEntry* end = kKanaIndex + kKanaIndexCount;
    const KanaIndexEntry* it =
        std::lower_bound(kKanaIndex, end, character,
                         [](const KanaIndexEntry& e, uint16_t c) { return e.character < c; });
    if (it == end || it->character != character) return false;
    *first = it->firstCode;
    *last = (it + 1 == end) ? static_cast<uint16_t>(kMoraCount) : (it + 1)->firstCode;
    return true;
}

}  // namespace kvxlang
