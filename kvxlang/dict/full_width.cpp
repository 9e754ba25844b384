#include "kvxlang/dict/full_width.h"

#include <cstddef>

#include "kvxlang/reading/unit_normalisation_table.h"

namespace kvxlang {

namespace {

constexpr uint8_t kHalfWidthVoiced = 0xDE;
constexpr uint8_t kHalfWidthSemiVoiced = 0xDF;

bool isLeadByte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0;
}

}  // namespace

NormalisedChar normaliseChar(uint8_t first, uint8_t next) {
    if (first >= 0x20 && first <= 0x7E) return {kFullWidthOfAscii[first - 0x20], 1};
    // A lead byte takes only a valid trail byte: a control or ASCII byte after it is a
    // character of its own (a line end must never hide inside a stored word).
    if (isLeadByte(first) && next != 0 && isTrailByte(next)) {
        uint16_t code = static_cast<uint16_t>(first << 8 | next);
        if (code >= 0x8281 && code <= 0x829A) code = static_cast<uint16_t>(code - 0x21);  // ａ-ｚ
        return {code, 2};
    }
    if (first >= 0xA1 && first <= 0xDD) {
        const size_t index = first - 0xA1u;
        const uint16_t plain = kFullWidthOfHalfKana[index];
        if (next == kHalfWidthVoiced) {
            return {kVoicedOfHalfKana[index] != 0 ? kVoicedOfHalfKana[index] : plain, 2};
        }
        if (next == kHalfWidthSemiVoiced) {
            return {kSemiVoicedOfHalfKana[index] != 0 ? kSemiVoicedOfHalfKana[index] : plain, 2};
        }
        return {plain, 1};
    }
    return {kFullSpace, 1};
}

uint16_t hiraganaToKatakana(uint16_t code) {
    if (code < 0x829F || code > 0x82F4) return code;
    unsigned trail = (code & 0xFF) - 0x5F;
    if ((code & 0xFF) >= 0xDE) ++trail;  // katakana skip the trail byte 0x7F
    return static_cast<uint16_t>(0x8300 | trail);
}

}  // namespace kvxlang
