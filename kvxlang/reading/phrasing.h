// Where the prosodic phrases of a unit end and how strong each end is: short pauses, major and
// plain phrase boundaries, minor boundaries and the merging of short phrases.
#pragma once

#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Short pauses after words whose attributes ask for one.
void placeShortPauses(UnitContext& unit);
// Short pauses and major and plain phrase boundaries from the chunk structure.
void placeChunkPauses(UnitContext& unit);
// Minor boundaries between chunks, inside chunks and every 32 morae.
void placeMinorBoundaries(UnitContext& unit);
// Removes minor boundaries between short phrases, moving accents into the merged phrase.
void mergeShortPhrases(UnitContext& unit);

}  // namespace kvxlang
