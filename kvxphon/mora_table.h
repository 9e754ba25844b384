// The mora spellings both notations are built from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvxphon {

enum MoraFlags : uint8_t {
    kMoraDevoiced = 1,  // the spelling marks its vowel devoiced ("キ％", "ＫＩ％")
    kMoraGeminate = 2,  // ッ, Ｑ
    kMoraLong = 4,      // ー, －
    kMoraNasal = 8,     // ン, Ｎ, Ｎ；
};

struct MoraSpelling {
    const char16_t* spelling;  // as written in a phonetic string (katakana or full-width romaji)
    const char16_t* kana;      // the mora in JEITA katakana, without devoicing mark
    uint8_t flags;
};

// Every spelling, in table order.
const MoraSpelling* AllMoraSpellings(size_t* count);

// Longest spelling of the engine's phonetic string (every form its reader accepts) at the
// start of `symbols[pos..]`, or null.
const MoraSpelling* MatchEngineMora(const std::u16string& symbols, size_t pos);

// Longest JEITA mora spelling (katakana, nasal カ゜-forms, full-width romaji; never a
// spelling with the engine's "％" or "＆") at `symbols[pos..]`, or null.
const MoraSpelling* MatchJeitaMora(const std::u16string& symbols, size_t pos);

// The engine's spelling of a JEITA kana mora: the writer's "ガ＆"-form for a nasal g mora,
// with "％" when devoiced and the engine has a devoiced form of it.
std::u16string EngineSpelling(const std::u16string& kana, bool devoiced);

// True when the engine has a devoiced spelling of `kana`.
bool HasDevoicedForm(const std::u16string& kana);

// Consonant letters whose doubling in the engine's romaji spells a geminate (or, for Ｎ, a
// second moraic nasal) before the mora.
bool IsRomajiConsonant(char16_t symbol);

// Consonant letters whose doubling in JEITA romaji spells a geminate before the mora.
bool IsJeitaDoubledConsonant(char16_t symbol);

}  // namespace kvxphon
