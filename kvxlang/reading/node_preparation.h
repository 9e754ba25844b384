// Preparation of a unit's word nodes for writing: commands, readings, symbols and punctuation,
// tag flags, split readings, mora codes, removal of words that say nothing, and the per-chunk
// counts that the phrasing rules use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Size of the unit's mora code buffer: 512 words of at most 32 morae fit with room to spare.
constexpr size_t kMoraBufferCodes = 16896;
// Words of a unit beyond this many are dropped.
constexpr size_t kMaxUnitNodes = 512;
// Readings are cut to this many characters (literal readings excepted).
constexpr uint16_t kMaxReadingLength = 32;

// Prepares the nodes of the unit in place. Returns 0, or LNG2RET_NOMEM when memory ran out.
int prepareUnitNodes(UnitContext& unit);

// Symbol kind 1..6 of a node (0 when it is no symbol).
uint8_t symbolKind(const WordNode& node);

// Sets the boundary state of a symbol and of the word before it, silences symbols that are not
// read aloud and hands their word-end and sentence-end flags to the word before.
void applySymbolRules(WordNode& node, bool readSymbols);

// Takes a node out of the unit: its boundary state and division flags pass to the previous word
// (or the flags to the next one), and it leaves its phrase chunk.
void removeNode(UnitContext& unit, WordNode& node);

}  // namespace kvxlang
