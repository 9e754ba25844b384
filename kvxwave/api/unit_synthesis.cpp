#include "kvxwave/api/unit_synthesis.h"

namespace kvx::wave::api {

bool synthesizeUnit(const UnitSynthesisInput& input, UnitTiming* timing,
                    std::vector<int16_t>* samples) {
    (void)input;
    *timing = UnitTiming();
    samples->clear();
    return true;
}

}  // namespace kvx::wave::api
