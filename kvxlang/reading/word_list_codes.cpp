#include "kvxlang/reading/word_list_codes.h"

#include <cstddef>

namespace kvxlang {
namespace {

struct CodeRange {
    uint16_t first;
    uint16_t last;
};

template <size_t N>
bool inRanges(const CodeRange (&ranges)[N], uint16_t v) {
    for (const CodeRange& r : ranges) {
        if (v >= r.first && v <= r.last) return true;
    }
    return false;
}

const CodeRange kStemCodes[] = {{90, 98}, {536, 547}, {632, 643}};

const uint16_t kFormCodes[] = {402, 410, 418, 426, 433, 441, 449, 457, 465, 549, 556,
                               563, 570, 577, 584, 591, 598, 605, 612, 619, 626, 645,
                               652, 659, 666, 673, 680, 687, 694, 701, 708, 715, 722};

const CodeRange kAttachedCodes[] = {{30, 72},   {101, 115}, {118, 125}, {140, 248},
                                    {250, 313}, {379, 472}, {480, 485}, {490, 528},
                                    {548, 631}, {644, 740}, {753, 797}};

const CodeRange kStemPairEndings[] = {{250, 259}, {279, 298}, {305, 305}, {308, 308}};

// 〇 一 二 三 四 五 六 七 八 九
const uint16_t kKanjiNumerals[] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C,
                                   0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3};

const CodeRange kLetters[] = {{0x8260, 0x8279}, {0x8281, 0x829A}, {0x839F, 0x83B6},
                              {0x83BF, 0x83D6}, {0x8440, 0x8460}, {0x8470, 0x8491}};

// ァ ィ ゥ ェ ォ ャ ュ ョ and ぁ ぃ ぅ ぇ ぉ ゃ ゅ ょ
const uint16_t kSmallKana[] = {0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387,
                               0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82E1, 0x82E3, 0x82E5};

}  // namespace

bool isPrefixCode(uint16_t pos) {
    return pos == 80 || pos == 81;
}

bool isStemCode(uint16_t pos) {
    return inRanges(kStemCodes, pos);
}

bool isFormCode(uint16_t pos) {
    for (uint16_t c : kFormCodes) {
        if (c == pos) return true;
    }
    return false;
}

bool isNumeralCode(uint16_t pos) {
    return pos == 12 || pos == 17 || pos == 18;
}

bool isAttachedCode(uint16_t pos) {
    return inRanges(kAttachedCodes, pos);
}

bool isStemPairEnding(uint16_t pos) {
    return inRanges(kStemPairEndings, pos);
}

bool isDivisionDigit(uint16_t c) {
    if (c >= 0x824F && c <= 0x8258) return true;
    for (uint16_t d : kKanjiNumerals) {
        if (d == c) return true;
    }
    return false;
}

bool isHiraganaCharacter(uint16_t c) {
    return c >= 0x829F && c <= 0x82F1;
}

bool isKatakanaCharacter(uint16_t c) {
    return c >= 0x8340 && c <= 0x8396;
}

bool isLetterCharacter(uint16_t c) {
    return inRanges(kLetters, c);
}

bool isSmallKana(uint16_t c) {
    for (uint16_t k : kSmallKana) {
        if (k == c) return true;
    }
    return false;
}

}  // namespace kvxlang
