// The pre-check of word strings that callers may run before registering a word: a light test
// of length and characters that needs no handle.
#pragma once

#include <cstdint>

namespace kvxlang {

enum StringKind : int32_t {
    kStringSurface = 1,
    kStringReading = 2,
    kStringLetterCode = 3,
    kStringLetterCodeAlt = 4,
};

// Returns 0 or an LNG2RET_ code; stores the number of characters in `count` when it is not
// null. A null text or a kind outside 1..4 gives LNG2RET_INVALPARAM.
int32_t checkStringParam(const char* text, int32_t kind, uint32_t* count);

}  // namespace kvxlang
