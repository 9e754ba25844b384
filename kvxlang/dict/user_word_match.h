// Comparing user words: the order of entries in a user dictionary section, and whether a
// stored entry answers a search key.
#pragma once

#include <cstdint>
#include <string>

#include "kvxlang/dict/word_entry.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

// Surfaces compared character by character as 16-bit codes; a prefix sorts first.
int compareSurfaces(const WordEntry& a, const WordEntry& b);

// The same word: surface, part-of-speech code and reading all equal.
bool sameWord(const WordEntry& a, const WordEntry& b);

// Whether `stored` answers `key` (built in search mode): its surface and reading each begin
// with the key's, or are the key's less the stored word's ending, and the key's code covers
// the stored one.
bool entryMatchesKey(const WordEntry& key, const WordEntry& stored);

// The hit record of a stored entry: surface with its ending in hiragana, reading with its
// ending in katakana, and the word class.
void fillSearchHit(const WordEntry& stored, Lng2SearchHit* hit);

// Shift_JIS bytes of character codes.
void appendCodes(const uint16_t* codes, size_t count, std::string* out);

}  // namespace kvxlang
