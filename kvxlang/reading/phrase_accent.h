// The accent of the prosodic phrases of a unit: word accents adjusted by their neighbours, the
// combination of word accents along each phrase, splitting of phrases that do not combine, and
// the accent mark types.
#pragma once

#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Results of one combination step.
enum CombinationResult { kCombineFlat = 0, kCombineKeep = 1, kCombineShift = 2, kCombineSplit = 5 };

void adjustWordAccents(UnitContext& unit);
void combinePhraseAccents(UnitContext& unit);
// One step: sets the accent position that r (the word after w) carries; returns the result.
int combineWithNext(WordNode& w, WordNode& r);
// Which of a following word's combination pairs applies after w: 1 after a verb form (and the
// words followed as one), 2 after an adjective form, 0 otherwise.
int accentContext(const WordNode& w);
// The combination pair (f, v) of r in the context of the word before it.
void selectAttributes(const WordNode& w, const WordNode& r, int* f, int* v);
// Looks up the combination table for w's phrase so far and r; sets r's accent position.
int applyCombinationTable(WordNode& w, WordNode& r, int f, int v);
void markTypeOne(UnitContext& unit);

}  // namespace kvxlang
