// Conversion between the UTF-16 of the W interfaces and the Shift_JIS (code page 932) that
// the engine works in. Results are zero-terminated blocks on the process heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxapi/framework/heap_block.h"
#include "platform/win32.h"

namespace kvx::api {

// Length of a zero-terminated UTF-16 string.
size_t wideLength(const WCHAR* text);

// Converts exactly `chars` UTF-16 units of text to be analysed or spoken. A character without
// a Shift_JIS form (a surrogate pair, a lone surrogate, most accented letters) becomes the
// full-width space, which the analysis reads as a plain separator without a pause: "?" would
// end the sentence there as a question; the yen and euro signs get the forms the engine reads
// (platform/engine_text.h). When `origins` is given it receives, for every byte
// of the result and one past its end, the index of the UTF-16 unit where that byte's
// character starts, so that a count of bytes maps back to whole characters of the caller's
// text. Null for a null or empty input, and when memory runs out.
ProcessHeapPtr<char> wideToMultiByte(const WCHAR* text, size_t chars,
                                     std::vector<uint32_t>* origins = nullptr);
// The same over a zero-terminated string.
ProcessHeapPtr<char> wideToMultiByte(const WCHAR* text);

// Converts a zero-terminated path. A null or empty path gives 0 and a null result. A path
// that has no exact Shift_JIS form is refused with KVXERR_INVALPARAM: substituted or
// best-fit characters would name another file. KVXERR_NOMEM when memory runs out.
uint32_t widePathToMultiByte(const WCHAR* path, ProcessHeapPtr<char>* result);

// Converts `bytes` bytes of Shift_JIS. Null for a null or empty input, and when the
// conversion produces nothing or fails.
ProcessHeapPtr<WCHAR> multiByteToWide(const char* text, size_t bytes);

}  // namespace kvx::api
