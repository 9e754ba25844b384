// The five properties of a handle.
#pragma once

#include <cstdint>

namespace kvxlang {

struct HandleProperties {
    int32_t numericMode = 1;   // 1..3: how digit strings are read
    int32_t separateMode = 0;  // 0..255: unit-end selection
    int32_t signMode = 1;      // 1, 2: how symbols are read
    int32_t textCommand = 1;   // 0, 1: in-text tags recognised
    int32_t halfWidth = 2;     // 1: half-width result, 2: full-width

    // Properties 1 to 4 back to their defaults; the half-width choice stays.
    void resetReadingModes();
    // False for an unknown id.
    bool get(int32_t id, int32_t* value) const;
    // False for an unknown id or a value outside the property's set.
    bool set(int32_t id, int32_t value);
};

}  // namespace kvxlang
