// Adjustments of a unit's word list between the best path and the reading of numbers: stray
// "．" and "・" reclassified, honorific prefixes joined with the words they govern, a stem joined
// with its form before certain endings, and comma words around the spans of digit-reading tags.
//
// The word list excludes the unit's start and end words; where a rule looks past either end, it
// sees them as the library's one-space records (start: comma code, end: symbol code 530).
#pragma once

#include <cstdint>

#include "kvxlang/analysis/node_pool.h"
#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Each returns 0, or LNG2RET_NOMEM when the pool runs out (the list is then still well formed).
int32_t adjustSymbolWords(UnitContext& unit, NodePool& pool);
int32_t joinHonorificPrefixes(UnitContext& unit, NodePool& pool);
int32_t joinStemPairs(UnitContext& unit, NodePool& pool);
int32_t insertTagSpanCommas(UnitContext& unit, NodePool& pool);

// The four in order; stops at the first failure.
int32_t adjustWordList(UnitContext& unit, NodePool& pool);

// Helpers shared with the text division.
uint16_t firstSurfaceCharacter(const WordNode& w);
uint16_t lastSurfaceCharacter(const WordNode& w);
// A one-character word whose character is c.
bool isSingleCharacter(const WordNode& w, uint16_t c);
bool isAllKatakana(const WordNode& w);  // katakana and "ー" only, not empty
bool isAllLetters(const WordNode& w);

}  // namespace kvxlang
