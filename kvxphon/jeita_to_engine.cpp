// JEITA notation -> engine phonetic string, in the forms the engine's writer uses.
#include <string>

#include "kvxphon/conversion.h"
#include "kvxphon/mark_table.h"
#include "kvxphon/mora_table.h"

namespace kvxphon {

bool JeitaToEngine(const std::u16string& s, std::u16string* out) {
    out->clear();
    size_t pos = 0;
    int morae = 0;  // morae of the current accent phrase
    bool accent = false;
    while (pos < s.size()) {
        if (const BoundaryMark* b = MatchJeitaBoundary(s, pos)) {
            *out += b->to;
            pos += std::char_traits<char16_t>::length(b->from);
            morae = 0;
            accent = false;
            continue;
        }
        if (s[pos] == kJeitaAccent) {
            // A mark before the phrase's first mora or a second mark carries no accent.
            if (morae > 0 && !accent) {
                *out += kEngineAccent;
                accent = true;
            }
            ++pos;
            continue;
        }
        bool devoiced = false;
        if (s[pos] == kJeitaDevoiced) {
            devoiced = true;
            ++pos;
        }
        size_t p = pos;
        bool doubled = false;
        if (p + 1 < s.size() && IsJeitaDoubledConsonant(s[p]) && s[p + 1] == s[p]) {
            doubled = true;  // romaji geminate: "ＫＫＡ"
            ++p;
        }
        const MoraSpelling* m = p < s.size() ? MatchJeitaMora(s, p) : nullptr;
        if (m == nullptr) return false;
        if (doubled) {
            *out += u'ッ';
            ++morae;
        }
        *out += EngineSpelling(m->kana, devoiced);
        ++morae;
        pos = p + std::char_traits<char16_t>::length(m->spelling);
    }
    return true;
}

}  // namespace kvxphon
