// Half-width form of a phonetic symbol string, for callers that ask for it.
#pragma once

#include <cstddef>
#include <string>

namespace kvxlang {

// One full-width character and its half-width form (one or two bytes).
struct HalfWidthPair {
    const char* fullWidth;  // two bytes
    const char* halfWidth;
};
extern const HalfWidthPair kHalfWidthPairs[167];

// Walks text[0..length) two bytes at a time and replaces each character by its half-width
// form; a character without one (or a stray last byte) becomes one ASCII space. The result
// is never longer than the input. Throws std::bad_alloc when memory runs out.
std::string toHalfWidth(const char* text, size_t length);

}  // namespace kvxlang
