#include "kvxlang/reading/unit_normalisation.h"

#include "kvxlang/reading/character_class.h"
#include "kvxlang/reading/unit_normalisation_table.h"

namespace kvxlang {

namespace {

constexpr uint16_t kFullWidthSpace = 0x8140;
constexpr uint8_t kVoicedMark = 0xDE;
constexpr uint8_t kSemiVoicedMark = 0xDF;

void appendCode(std::string* text, uint16_t code) {
    text->push_back(static_cast<char>(code >> 8));
    text->push_back(static_cast<char>(code & 0xFF));
}

}  // namespace

void normaliseUnit(const char* input, size_t length, NormalisedUnit* out) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(input);
    out->text.clear();
    out->text.reserve(length * 2);
    out->inputToText.assign(length + 1, 0);

    size_t i = 0;
    while (i < length) {
        const uint32_t at = static_cast<uint32_t>(out->text.size());
        const uint8_t byte = bytes[i];
        const uint8_t next = i + 1 < length ? bytes[i + 1] : 0;
        size_t taken = 1;
        if (startsTwoByteChar(byte, next)) {
            uint16_t code = static_cast<uint16_t>(byte << 8 | next);
            if (code >= 0x8281 && code <= 0x829A) code = static_cast<uint16_t>(code - 0x21);
            appendCode(&out->text, code);
            taken = 2;
        } else if (byte >= 0x20 && byte <= 0x7E) {
            appendCode(&out->text, kFullWidthOfAscii[byte - 0x20]);
        } else if (byte >= 0xA1 && byte <= 0xDD) {
            const size_t k = byte - 0xA1;
            uint16_t code = kFullWidthOfHalfKana[k];
            if (next == kVoicedMark || next == kSemiVoicedMark) {
                // The mark joins its letter; a letter without that form drops the mark.
                const uint16_t marked =
                    next == kVoicedMark ? kVoicedOfHalfKana[k] : kSemiVoicedOfHalfKana[k];
                if (marked != 0) code = marked;
                taken = 2;
            }
            appendCode(&out->text, code);
        } else {
            appendCode(&out->text, kFullWidthSpace);
        }
        for (size_t j = 0; j < taken; ++j) out->inputToText[i + j] = at;
        i += taken;
    }
    out->inputToText[length] = static_cast<uint32_t>(out->text.size());
}

}  // namespace kvxlang
