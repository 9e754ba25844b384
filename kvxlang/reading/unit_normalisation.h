// Normalisation of one analysis unit to full-width two-byte characters before analysis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvxlang {

// A unit's text as the analysis sees it, and where each input byte went.
struct NormalisedUnit {
    std::string text;  // full-width Shift_JIS
    // inputToText[i]: byte position in `text` of the character that holds input byte i;
    // inputToText[length] is text.size().
    std::vector<uint32_t> inputToText;
};

// Converts input[0..length) character by character: printable ASCII and half-width katakana
// (with a following voicing mark folded in) to their full-width forms, full-width lowercase
// Latin letters to uppercase, any other single byte to the full-width space; other two-byte
// characters stay. Throws std::bad_alloc when memory runs out.
void normaliseUnit(const char* input, size_t length, NormalisedUnit* out);

}  // namespace kvxlang
