// Text forms of the dictionary compiler's source: UTF-8 to and from double-byte Shift_JIS
// codes, the full-width normalisation of surfaces, and readings spelled in katakana to and from
// the format's reading codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvxdic {

// Decodes UTF-8 into UTF-16 code units; false for invalid UTF-8.
bool utf8ToUtf16(const std::string& text, std::u16string* out);

// Full width for surfaces: printable ASCII becomes its full-width form, the ASCII space the
// ideographic space, half-width katakana (with a following voiced or semi-voiced mark) their
// full-width forms.
std::u16string toFullWidth(const std::u16string& text);

// Each character as a double-byte Shift_JIS code (code page 932). False when a character has
// no code or only a single-byte one; `bad` (when given) receives that character.
bool toDoubleByteCodes(const std::u16string& text, std::vector<uint16_t>* out,
                       char16_t* bad = nullptr);

// Shift_JIS double-byte codes back to UTF-8 (for dumps and messages).
std::string codesToUtf8(const uint16_t* codes, size_t count);

// A katakana reading to reading codes, morae matched longest first; "’" after a mora that has
// a devoiced code gives that code (after any other mora it is dropped); "\NNN" gives code NNN.
// False with a reason for a character that is no mora.
bool readingToCodes(const std::u16string& reading, std::vector<uint8_t>* codes,
                    std::string* reason);

// The inverse, in the form readingToCodes reads back to the same codes.
std::string codesToReading(const uint8_t* codes, size_t count);

}  // namespace kvxdic
