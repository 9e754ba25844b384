// Where the prosodic phrases of a unit end and how strong each end is: short pauses, major and
// plain phrase boundaries, minor boundaries and the merging of short phrases.
#pragma once

#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Reads the い of いない after a te-form as the dependent verb いる where the analysis took the
// attached adjective stem of the same spelling (ハ’イッテ|イナイ, ヘッテイナイ), so that the
// phrasing and accent rules of the dependent verb apply to it.
void settleDependentIru(UnitContext& unit);
// Short pauses after words whose attributes ask for one.
void placeShortPauses(UnitContext& unit);
// Short pauses and major and plain phrase boundaries from the chunk structure.
void placeChunkPauses(UnitContext& unit);
// Minor boundaries between chunks, inside chunks and every 32 morae.
void placeMinorBoundaries(UnitContext& unit);
// Removes minor boundaries between short phrases, moving accents into the merged phrase.
void mergeShortPhrases(UnitContext& unit);

}  // namespace kvxlang
