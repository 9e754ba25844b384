// Symbols of the phonetic string as the waveform library reads it.
//
// Every character becomes a 16-bit symbol equal to its JIS X 0208 code plus 0x8080 (its
// EUC-JP form). Single-byte ASCII and half-width katakana are first mapped to their
// full-width characters, so "." and "．" read alike. A byte that forms no character becomes
// the symbol 0, which no table matches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvx::wave::prosody {

constexpr uint16_t kNoSymbol = 0;

// Symbols the unit reader and the commands look for.
namespace sym {
constexpr uint16_t kSpace = 0xA1A1;      // 　
constexpr uint16_t kTouten = 0xA1A2;     // 、
constexpr uint16_t kKuten = 0xA1A3;      // 。
constexpr uint16_t kComma = 0xA1A4;      // ，
constexpr uint16_t kPeriod = 0xA1A5;     // ．
constexpr uint16_t kNakaguro = 0xA1A6;   // ・
constexpr uint16_t kColon = 0xA1A7;      // ：
constexpr uint16_t kQuestion = 0xA1A9;   // ？
constexpr uint16_t kSlash = 0xA1BF;      // ／
constexpr uint16_t kDollar = 0xA1F0;     // ＄
constexpr uint16_t kSharp = 0xA1F4;      // ＃
constexpr uint16_t kDigitZero = 0xA3B0;  // ０
constexpr uint16_t kLetterA = 0xA3C1;    // Ａ
inline constexpr uint16_t letter(char c) {
    return static_cast<uint16_t>(kLetterA + (c - 'A'));
}
}  // namespace sym

// One decoded character.
struct DecodedSymbol {
    uint16_t symbol = kNoSymbol;
    uint32_t bytes = 0;  // bytes it takes in the text; 0 when none remain
    bool valid = false;  // false: the bytes start no character
};

// Decodes the character at text[0..remaining). A byte that starts no character gives
// {kNoSymbol, 1, false}, and a lead byte whose second byte is no trail byte gives
// {kNoSymbol, 2, false}: the pair is one unknown character. The caller decides whether to
// step over the bytes.
DecodedSymbol decodeSymbol(const uint8_t* text, size_t remaining);

inline bool isFullWidthDigit(uint16_t s) {
    return s >= sym::kDigitZero && s <= sym::kDigitZero + 9;
}

}  // namespace kvx::wave::prosody
