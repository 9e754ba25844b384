// Conversion of the W forms' UTF-16 text to and from Shift_JIS (code page 932).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvxlang/kvxlang.h"

namespace kvxlang {

// Converts a NUL-terminated UTF-16 string; null or empty gives an empty string. Characters
// without a Shift_JIS form become "?". False when the conversion fails; throws
// std::bad_alloc when memory runs out.
bool toShiftJis(const LNG2_WCHAR* text, std::string* out);

// Converts NUL-terminated UTF-16 text that is to be analysed. A character without a Shift_JIS
// form (a surrogate pair, a lone surrogate) becomes the full-width space, which the analysis
// reads as a plain separator without a pause; "?" would end the sentence as a question. The
// yen and euro signs get the forms the engine reads (platform/engine_text.h). When
// `origins` is given it receives, for every byte of the result and one past its end, the
// index of the UTF-16 unit where that byte's character starts, so that byte counts map back to
// whole characters of the caller's text. Throws std::bad_alloc when memory runs out.
void toAnalysisShiftJis(const LNG2_WCHAR* text, std::string* out,
                        std::vector<uint32_t>* origins = nullptr);

// A new NUL-terminated UTF-16 string on the process heap holding text[0..length). With
// `strict`, bytes that are not valid Shift_JIS make the conversion fail. Null on failure.
LNG2_WCHAR* toWideOnProcessHeap(const char* text, size_t length, bool strict);

// Number of UTF-16 code units that text[0..length) converts to; -1 when it does not convert.
long wideLengthOf(const char* text, size_t length);

// Converts a Shift_JIS divided-text list node by node into a new UTF-16 list of the same
// shape (text converted with its euro signs restored, kind copied). A node whose text does not
// convert, or that does not fit in memory, ends the new list there. The old list is left to the
// caller.
Lng2DivTextW* toWideList(const Lng2DivText* list);

// Like toWideList for the pieces of `wide`, which converted to `narrow` with `origins`
// (toAnalysisShiftJis): each piece found in `narrow` becomes the caller's own characters that
// it came from, so that the pieces give back the text as written (signs the conversion changed,
// characters it had no form for); a piece that is not found is converted as toWideList does.
Lng2DivTextW* toWideListOf(const Lng2DivText* list, const std::string& narrow,
                           const std::vector<uint32_t>& origins, const LNG2_WCHAR* wide);

}  // namespace kvxlang
