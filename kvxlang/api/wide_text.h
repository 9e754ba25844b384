// Conversion of the W forms' UTF-16 text to and from Shift_JIS (code page 932).
#pragma once

#include <cstddef>
#include <string>

#include "kvxlang/kvxlang.h"

namespace kvxlang {

// Converts a NUL-terminated UTF-16 string; null or empty gives an empty string. Characters
// without a Shift_JIS form become "?". False when the conversion fails; throws
// std::bad_alloc when memory runs out.
bool toShiftJis(const LNG2_WCHAR* text, std::string* out);

// A new NUL-terminated UTF-16 string on the process heap holding text[0..length). With
// `strict`, bytes that are not valid Shift_JIS make the conversion fail. Null on failure.
LNG2_WCHAR* toWideOnProcessHeap(const char* text, size_t length, bool strict);

// Number of UTF-16 code units that text[0..length) converts to; -1 when it does not convert.
long wideLengthOf(const char* text, size_t length);

// Converts a Shift_JIS divided-text list node by node into a new UTF-16 list of the same
// shape (text converted, kind copied). A node whose text does not convert, or that does not
// fit in memory, ends the new list there. The old list is left to the caller.
Lng2DivTextW* toWideList(const Lng2DivText* list);

}  // namespace kvxlang
