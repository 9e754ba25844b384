// Writes the phonetic symbol string of one analysis unit: commands, lone punctuation, morae with
// their devoicing, nasal and accent marks, word and sentence markers and boundary marks.
#pragma once

#include <string>

#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Division-mode bits: which markers the caller asked for.
constexpr unsigned kDivisionSentenceMarks = 1;  // "＄Ｓ"
constexpr unsigned kDivisionWordMarks = 2;      // "＄Ｗ"

// Prepares the unit's nodes, runs the boundary and accent rules and appends the unit's string
// to unit.result. Returns 0, or LNG2RET_NOMEM (the unit result is then released). A unit without
// words or without phrase chunks writes nothing.
int writeUnitPhoneticString(UnitContext& unit, unsigned divisionMode);

// The boundary rules (pauses, minor boundaries, phrase merging) and the accent rules (accent
// combination, mark types) that run between node preparation and writing.
void applyBoundaryAndAccentRules(UnitContext& unit);

// Writes a prepared unit (the last step of writeUnitPhoneticString). Returns 0 or
// LNG2RET_NOMEM.
int writePreparedUnit(UnitContext& unit, unsigned divisionMode);

// Appends a NUL-terminated Shift_JIS text to a unit result. False when memory ran out; the
// result is then released and left empty.
bool appendText(std::string& result, const char* text);

}  // namespace kvxlang
