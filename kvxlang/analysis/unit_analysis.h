// Analysis of one normalised unit into its phonetic symbol string.
#pragma once

#include <cstdint>
#include <string>

#include "kvxlang/reading/unit_normalisation.h"

namespace kvxlang {

class DividedTextCollector;

// How the handle's properties and the call ask for the unit to be read.
struct UnitAnalysisSettings {
    int32_t numericMode = 1;
    int32_t separateMode = 0;
    int32_t signMode = 1;
    int32_t textCommand = 1;
    int32_t divisionMode = 0;  // 0..3
    bool wantsDividedText = false;
};

// What the analysis carries from one unit to the next within a handle.
struct CarriedUnitState {
    uint16_t previousMora = 0;  // mora code that ended the previous unit's string
    void clear() { previousMora = 0; }
};

// One unit of input, normalised, and where it stood in the caller's text.
struct UnitInput {
    const NormalisedUnit* unit = nullptr;
    const char* inputText = nullptr;  // the unit's bytes as given
    uint32_t inputLength = 0;
};

// Runs the unit through the word lattice, phrasing, accents and the string writer and
// appends its phonetic symbol string to `result`; pieces of divided text go to `collector`
// when one is given. Returns 0 or a negative LNG2RET_ code.
//
// The dictionary-driven stages are not wired in yet: no word is read from the unit, so
// nothing is appended.
int32_t analyzeUnit(const UnitAnalysisSettings& settings, CarriedUnitState& carried,
                    const UnitInput& input, DividedTextCollector* collector, std::string* result);

}  // namespace kvxlang
