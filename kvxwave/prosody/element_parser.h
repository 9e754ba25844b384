// Parsing one reading unit's symbols into its element list: morae, accent phrase records,
// pauses and the unit end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxwave/prosody/element.h"

namespace kvx::wave::prosody {

constexpr size_t kMaxElements = 193;

struct ElementList {
    std::vector<Element> elements;
    // For each element, the index of the unit symbol it was read from.
    std::vector<uint16_t> sourceSymbol;
};

// Parses symbols[first..] of a unit (its end symbol included; anything after the end, such as
// the word and sentence marks, is not read). Unknown symbols are stepped over; the list always
// ends with its unit end record.
void parseElements(const std::vector<uint16_t>& symbols, size_t first, ElementList* out);

// Turns devoiced vowels back into voiced ones where a vowel-initial mora follows.
void revoice(std::vector<Element>* elements);

}  // namespace kvx::wave::prosody
