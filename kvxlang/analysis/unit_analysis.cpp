#include "kvxlang/analysis/unit_analysis.h"

namespace kvxlang {

int32_t analyzeUnit(const UnitAnalysisSettings& settings, CarriedUnitState& carried,
                    const UnitInput& input, DividedTextCollector* collector, std::string* result) {
    (void)settings;
    (void)carried;
    (void)input;
    (void)collector;
    (void)result;
    return 0;
}

}  // namespace kvxlang
