/*
 * Builds a lookup from the UTF-8 mora spellings, each turned into a fixed four-symbol key through
 * tableSymbolOf and sorted once. matchMora then searches that lookup for the longest spelling at
 * the start of a symbol run, using binary search within the rows that share its first symbol.
 */
#include "kvxwave/prosody/mora_table.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kvx::wave::prosody {
namespace {

using Key = std::array<uint16_t, kMaxSpellingSymbols>;

struct Spelling {
    Key key{};
    uint8_t consonant = cons::kPad;
    uint8_t vowel = 0;
    uint8_t length = 0;
};

// Decodes one UTF-8 character; advances p.
uint32_t nextCodePoint(const char*& p) {
    // The lead byte sets how many continuation bytes follow. For example, 0xE3 gives 2
    // continuation bytes and a mask of 0x0F for its low bits. The loop stops at a NUL, so a
    // cut-off sequence does not read past the string.
    const auto b = static_cast<uint8_t>(*p++);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    uint32_t cp = b & (0x3Fu >> extra);
    while (extra-- > 0 && *p != '\0') cp = (cp << 6) | (static_cast<uint8_t>(*p++) & 0x3Fu);
    return cp;
}

// The table sorted by its symbol keys, built once from the data file.
const std::vector<Spelling>& sortedSpellings() {
    // As a function-local static, the table is built on first use only.
    static const std::vector<Spelling> table = [] {
        std::vector<Spelling> rows;
        rows.reserve(kMoraSpellingCount);
        for (size_t i = 0; i < kMoraSpellingCount; ++i) {
            Spelling s;
            s.consonant = kMoraSpellings[i].consonant;
            s.vowel = kMoraSpellings[i].vowel;
            for (const char* p = kMoraSpellings[i].spelling;
                 *p != '\0' && s.length < kMaxSpellingSymbols;) {
                s.key[s.length++] = tableSymbolOf(nextCodePoint(p));
            }
            rows.push_back(s);
        }
        // std::array compares lexicographically. Because keys are zero-padded, a shorter spelling
        // sorts before any longer spelling with the same prefix.
        std::sort(rows.begin(), rows.end(),
                  [](const Spelling& a, const Spelling& b) { return a.key < b.key; });
        return rows;
    }();
    return table;
}

}  // namespace

uint16_t tableSymbolOf(uint32_t cp) {
    constexpr uint16_t kEuc = 0x8080;
    // Katakana map into JIS row 0x25 and full-width A–Z into row 0x23, and the offset adds 0x8080.
    // For example, U+30A2 becomes 0x2522 + 0x8080 = 0xA5A2.
    if (cp >= 0x30A1 && cp <= 0x30F6) return static_cast<uint16_t>(0x2521 + (cp - 0x30A1) + kEuc);
    if (cp >= 0xFF21 && cp <= 0xFF3A) return static_cast<uint16_t>(0x2341 + (cp - 0xFF21) + kEuc);
    switch (cp) {
        case 0x309C:
            return 0x212C + kEuc;  // ゜
        case 0xFF05:
            return 0x2173 + kEuc;  // ％
        case 0xFF06:
            return 0x2175 + kEuc;  // ＆
        case 0x30FC:
            return 0x213C + kEuc;  // ー
        case 0x2212:
            return 0x215D + kEuc;  // −
        case 0xFF1B:
            return 0x2128 + kEuc;  // ；
        default:
            return 0;
    }
}

MoraMatch matchMora(const uint16_t* symbols, size_t count) {
    MoraMatch match;
    // An empty run, or a first symbol of 0, matches nothing.
    if (count == 0 || symbols[0] == 0) return match;
    const std::vector<Spelling>& table = sortedSpellings();
    // Candidates share the first symbol.
    Key low{};
    low[0] = symbols[0];
    auto first = std::lower_bound(table.begin(), table.end(), low,
                                  [](const Spelling& s, const Key& k) { return s.key < k; });
    if (first == table.end() || first->key[0] != symbols[0]) return match;
    auto last = first;
    while (last != table.end() && last->key[0] == symbols[0]) ++last;
    // Lengths are tried from the longest down, so ＫＹＡ is preferred to ＫＹ followed by ＡThe
    // zero-padded try equals only a row of exactly that length.
    for (size_t length = std::min(count, kMaxSpellingSymbols); length >= 1; --length) {
        Key key{};
        std::copy(symbols, symbols + length, key.begin());
        auto it = std::lower_bound(first, last, key,
                                   [](const Spelling& s, const Key& k) { return s.key < k; });
        if (it != last && it->key == key) {
            match.consonant = it->consonant;
            match.vowel = it->vowel;
            // The matched row's own length tells the caller how many symbols to consume.
            match.symbols = it->length;
            return match;
        }
    }
    return match;
}

}  // namespace kvx::wave::prosody
