#include "kvxlang/reading/character_class.h"

namespace kvxlang {

namespace {

// Kanji numerals read as digits: 〇 一 二 三 四 五 六 七 八 九.
constexpr uint16_t kKanjiDigits[] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C,
                                     0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3};

}  // namespace

bool startsTwoByteChar(uint8_t lead, uint8_t next) {
    if (next == 0) return false;
    return (lead >= 0x81 && lead <= 0x9F) || lead >= 0xE0;
}

uint8_t classOfSingleByte(uint8_t byte) {
    if (byte >= '0' && byte <= '9') return kClassDigit;
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) return kClassLatin;
    switch (byte) {
        case ',':
            return kClassComma;
        case '.':
            return kClassPeriod;
        case 0xA1:
        case 0xA4:
            return kClassFullStop;
        case '?':
            return kClassQuestion;
        case '!':
            return kClassExclamation;
        case ' ':
            return kClassSpace;
        default:
            return kClassOther;
    }
}

uint8_t classOfTwoByte(uint16_t code) {
    if (code >= 0x824F && code <= 0x8258) return kClassDigit;
    for (uint16_t digit : kKanjiDigits) {
        if (code == digit) return kClassDigit;
    }
    if ((code >= 0x8260 && code <= 0x8279) || (code >= 0x8281 && code <= 0x829A)) {
        return kClassLatin;
    }
    if (code >= 0x849F && code <= 0x84BE) return kClassBoxDrawing;
    switch (code) {
        case 0x8140:
            return kClassSpace;
        case 0x8141:
            return kClassIdeographicComma;
        case 0x8142:
            return kClassFullStop;
        case 0x8143:
            return kClassComma;
        case 0x8144:
            return kClassPeriod;
        case 0x8148:
            return kClassQuestion;
        case 0x8149:
            return kClassExclamation;
        default:
            return kClassOther;
    }
}

size_t classifyRange(const uint8_t* text, size_t from, size_t target, size_t length,
                     uint8_t* classes) {
    size_t i = from;
    while (i < target && i < length) {
        const uint8_t lead = text[i];
        const uint8_t next = text[i + 1];  // the terminator at most
        if (startsTwoByteChar(lead, next)) {
            classes[i] = classOfTwoByte(static_cast<uint16_t>(lead << 8 | next));
            classes[i + 1] = kClassTrailByte;
            i += 2;
        } else {
            classes[i] = classOfSingleByte(lead);
            i += 1;
        }
    }
    return i;
}

void classifyText(const uint8_t* text, size_t length, uint8_t* classes) {
    classes[classifyRange(text, 0, length, length, classes)] = kClassNone;
}

}  // namespace kvxlang
