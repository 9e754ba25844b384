// Analysis of one normalised unit into its phonetic symbol string.
#pragma once

#include <cstdint>
#include <string>

#include "kvxlang/reading/unit_normalisation.h"

struct Lng2Handle;

namespace kvxlang {

class DividedTextCollector;
struct BestPath;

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

// Sees the best path of every unit a handle analyses (the reading command explains paths
// with it). The path lives in the handle's node pool until the next unit.
class PathObserver {
  public:
    virtual ~PathObserver() = default;
    virtual void unitPath(const NormalisedUnit& unit, const BestPath& path) = 0;
};

// Builds the unit's positions and word lattice, takes the best path through the phrasing,
// accent and writing stages and appends the unit's phonetic symbol string to `result`; pieces
// of divided text go to `collector` when one is given. Returns 0 or a negative LNG2RET_ code.
int32_t analyzeUnit(Lng2Handle& handle, const UnitAnalysisSettings& settings,
                    const UnitInput& input, DividedTextCollector* collector, std::string* result);

}  // namespace kvxlang
