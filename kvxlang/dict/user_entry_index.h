// The entries of a user dictionary grouped by the first character of their surface. A unit's
// lattice looks the dictionary up at every place of its text while it holds the shared lock,
// which keeps the entries as they are; grouping them once then spares a walk over every
// entry at each place.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kvxlang {

struct UserEntryIndex {
    // Offsets into the entry area, in entry order, under the surface's first two bytes.
    std::unordered_map<uint16_t, std::vector<uint32_t>> byFirstCode;

    static uint16_t keyOf(const uint8_t* surface) {
        return static_cast<uint16_t>((surface[0] << 8) | surface[1]);
    }
};

}  // namespace kvxlang
