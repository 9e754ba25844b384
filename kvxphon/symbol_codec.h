// Shift_JIS text <-> the symbols the converters work on.
//
// A symbol is the UTF-16 code of one full-width character. Decoding follows the waveform
// library's reader: single-byte ASCII and half-width katakana become their full-width forms
// (a following half-width voicing mark combines where a voiced kana exists), and a byte or
// pair that forms no known character becomes the symbol 0, which no table entry matches.
#pragma once

#include <cstddef>
#include <string>

namespace kvxphon {

// Symbol of a byte sequence that forms no character the converters know.
constexpr char16_t kNoSymbol = 0;

// Decodes `length` bytes of Shift_JIS into symbols.
std::u16string DecodeShiftJis(const char* text, size_t length);

// Encodes symbols as Shift_JIS. Returns false when a symbol has no Shift_JIS form here
// (the converters only write symbols that have one).
bool EncodeShiftJis(const std::u16string& symbols, std::string* out);

}  // namespace kvxphon
