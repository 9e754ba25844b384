// Conversion of a caller's UTF-16 text into the Shift_JIS text that the engine reads, and of
// pieces of that text back, shared by the linguistic library's W forms, the speech interface
// library and the tools. Header-only so that each library keeps its own copy.
//
// Code page 932 lacks two signs that everyday text holds: the yen sign U+00A5 (Windows would
// turn it into a backslash) becomes the full-width yen sign, and the euro sign becomes the
// first code of the user-defined area, which the system dictionary knows as the currency sign
// ユーロ. Every character stays one character, so that positions map back exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace platform {

constexpr char16_t kYenSign = 0x00A5;
constexpr char16_t kFullWidthYenSign = 0xFFE5;
constexpr char16_t kEuroSign = 0x20AC;
// The Shift_JIS code that stands for the euro sign, and the UTF-16 character that code page
// 932 turns it into.
constexpr uint16_t kEuroSignShiftJis = 0xF040;
constexpr char16_t kEuroSignStandIn = 0xE000;

// What stands for a character that has no Shift_JIS form: the full-width space, which the
// analysis reads as a plain separator without a pause ("?" would end a sentence as a question).
constexpr char kNoFormSubstitute[] = "\x81\x40";

inline bool isHighSurrogateUnit(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool isLowSurrogateUnit(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Converts `units` UTF-16 code units of `text` character by character. A character without a
// Shift_JIS form (a lone surrogate, a pair, a sign the code page lacks) becomes the full-width
// space; so does the private character that stands for the euro sign, which must not read as
// one. When `origins` is given it receives, for every byte of the result and one past its end,
// the index of the unit where that byte's character starts. Throws std::bad_alloc when memory
// runs out. `Unit` is the caller's 16-bit character type (wchar_t on Windows, char16_t here).
template <typename Unit>
void toEngineShiftJis(const Unit* text, size_t units, std::string* out,
                      std::vector<uint32_t>* origins = nullptr) {
    static_assert(sizeof(Unit) == 2, "UTF-16 code units");
    out->clear();
    if (origins != nullptr) origins->clear();
    if (text == nullptr) units = 0;
    out->reserve(units * 2);
    for (size_t i = 0; i < units;) {
        const char16_t c = static_cast<char16_t>(text[i]);
        const bool pair = isHighSurrogateUnit(c) && i + 1 < units &&
                          isLowSurrogateUnit(static_cast<char16_t>(text[i + 1]));
        const size_t width = pair ? 2 : 1;
        char bytes[8];
        int length = 0;
        if (c == kEuroSign) {
            bytes[0] = static_cast<char>(kEuroSignShiftJis >> 8);
            bytes[1] = static_cast<char>(kEuroSignShiftJis & 0xFF);
            length = 2;
        } else if (c != kEuroSignStandIn &&
                   (pair || (!isHighSurrogateUnit(c) && !isLowSurrogateUnit(c)))) {
            const WCHAR one = static_cast<WCHAR>(c == kYenSign ? kFullWidthYenSign : c);
            const WCHAR* from = pair ? reinterpret_cast<const WCHAR*>(text + i) : &one;
            BOOL usedDefault = FALSE;
            length = WideCharToMultiByte(932, 0, from, static_cast<int>(width), bytes, sizeof bytes,
                                         nullptr, &usedDefault);
            if (usedDefault) length = 0;
        }
        if (length <= 0) {
            std::memcpy(bytes, kNoFormSubstitute, sizeof kNoFormSubstitute - 1);
            length = sizeof kNoFormSubstitute - 1;
        }
        out->append(bytes, static_cast<size_t>(length));
        if (origins != nullptr) origins->insert(origins->end(), length, static_cast<uint32_t>(i));
        i += width;
    }
    if (origins != nullptr) origins->push_back(static_cast<uint32_t>(units));
}

// Gives text converted back from the engine's Shift_JIS its euro signs again (the stand-in
// code converts to a private character).
template <typename Unit>
void restoreEngineSigns(Unit* text, size_t units) {
    static_assert(sizeof(Unit) == 2, "UTF-16 code units");
    for (size_t i = 0; text != nullptr && i < units; ++i)
        if (static_cast<char16_t>(text[i]) == kEuroSignStandIn)
            text[i] = static_cast<Unit>(kEuroSign);
}

// Finds a piece of divided text in `narrow`, the Shift_JIS that toEngineShiftJis made with
// `origins`: at `*offset` (where the previous piece ended) or further on at a character's start
// (when the analysis skipped something in between). On success gives the units [*from, *to) of
// the caller's text that the piece came from and moves `*offset` past it; false when the piece
// is empty or not found there.
inline bool locateEnginePiece(const std::string& narrow, const std::vector<uint32_t>& origins,
                              const char* piece, size_t* offset, size_t* from, size_t* to) {
    const size_t bytes = piece != nullptr ? std::strlen(piece) : 0;
    if (bytes == 0 || origins.size() != narrow.size() + 1 || *offset > narrow.size()) return false;
    size_t at = narrow.compare(*offset, bytes, piece) == 0 ? *offset : narrow.find(piece, *offset);
    while (at != std::string::npos && at > 0 && origins[at] == origins[at - 1])
        at = narrow.find(piece, at + 1);
    if (at == std::string::npos || at + bytes > narrow.size()) return false;
    if (at + bytes < narrow.size() && origins[at + bytes] == origins[at + bytes - 1]) return false;
    *from = origins[at];
    *to = origins[at + bytes];
    *offset = at + bytes;
    return true;
}

}  // namespace platform
