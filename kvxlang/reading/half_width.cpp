#include "kvxlang/reading/half_width.h"

namespace kvxlang {

namespace {

const char* halfWidthOf(char lead, char trail) {
    for (const HalfWidthPair& pair : kHalfWidthPairs) {
        if (pair.fullWidth[0] == lead && pair.fullWidth[1] == trail) return pair.halfWidth;
    }
    return " ";
}

}  // namespace

std::string toHalfWidth(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    size_t i = 0;
    for (; i + 1 < length; i += 2) out += halfWidthOf(text[i], text[i + 1]);
    if (i < length) out += ' ';
    return out;
}

}  // namespace kvxlang
