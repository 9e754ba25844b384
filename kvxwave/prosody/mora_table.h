// The mora table: every spelling of one to four symbols that the reader takes as a mora, with
// the consonant and vowel codes it yields. Shared by the element parser and the boundary
// information's walk over JEITA phoneme strings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvxwave/prosody/element.h"

namespace kvx::wave::prosody {

// A row of the table as written in its data file (the spelling in UTF-8).
struct MoraSpellingRow {
    const char* spelling;
    uint8_t consonant;  // consonant code or cons::kPad
    uint8_t vowel;      // vowel code
};

extern const MoraSpellingRow kMoraSpellings[];
extern const size_t kMoraSpellingCount;

constexpr size_t kMaxSpellingSymbols = 4;

struct MoraMatch {
    uint8_t consonant = cons::kPad;
    uint8_t vowel = 0;
    uint8_t symbols = 0;  // symbols the spelling takes; 0 when nothing matched
};

// The spelling at symbols[0..count): tries four symbols, then three, two and one, and returns
// the first spelling equal to the try. No match: symbols = 0.
MoraMatch matchMora(const uint16_t* symbols, size_t count);

// The symbol (JIS X 0208 + 0x8080) of one character of the table's spellings given as a
// Unicode code point, or 0 when the table has no such character.
uint16_t tableSymbolOf(uint32_t codePoint);

}  // namespace kvx::wave::prosody
