// Conversion of the W forms' dictionary paths to code page 932.
#pragma once

#include <string>

#include "kvxlang/kvxlang.h"

namespace kvxlang {

// Converts a NUL-terminated UTF-16 path; null or empty gives an empty string. A path with a
// character that has no exact Shift_JIS form is refused (false): substituting "?" or a
// look-alike would name a different file. Throws std::bad_alloc when memory runs out.
bool toShiftJisPath(const LNG2_WCHAR* path, std::string* out);

}  // namespace kvxlang
