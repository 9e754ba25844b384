// The word classes of user words and their part-of-speech codes.
#include "kvxlang/dict/word_classes.h"

namespace kvxlang {

namespace {

// Codes of the non-inflecting classes 1..10 (index 0 unused); class 16 is a symbol.
constexpr uint16_t kPlainClassCodes[11] = {0, 1, 5, 6, 8, 132, 2, 21, 24, 25, 26};
constexpr uint16_t kSymbolClass = 16;
constexpr uint16_t kSymbolCode = 532;

struct ClassEndings {
    uint16_t wordClass;
    uint16_t first;  // index into kEndings
    uint16_t count;
};

const InflectionEnding kEndings[] = {
    {90, 1, {0x82A4, 0x0000}, {0x8345, 0x0000}},   // class 11: う ウ
    {91, 1, {0x82AD, 0x0000}, {0x834E, 0x0000}},   // class 11: く ク
    {92, 1, {0x82AE, 0x0000}, {0x834F, 0x0000}},   // class 11: ぐ グ
    {93, 1, {0x82B7, 0x0000}, {0x8358, 0x0000}},   // class 11: す ス
    {94, 1, {0x82C2, 0x0000}, {0x8363, 0x0000}},   // class 11: つ ツ
    {95, 1, {0x82CA, 0x0000}, {0x836B, 0x0000}},   // class 11: ぬ ヌ
    {96, 1, {0x82D4, 0x0000}, {0x8375, 0x0000}},   // class 11: ぶ ブ
    {97, 1, {0x82DE, 0x0000}, {0x8380, 0x0000}},   // class 11: む ム
    {98, 1, {0x82E9, 0x0000}, {0x838B, 0x0000}},   // class 11: る ル
    {99, 1, {0x82E9, 0x0000}, {0x838B, 0x0000}},   // class 12: る ル
    {116, 2, {0x82B7, 0x82E9}, {0x8358, 0x838B}},  // class 13: する スル
    {117, 2, {0x82B8, 0x82E9}, {0x8359, 0x838B}},  // class 13: ずる ズル
    {126, 1, {0x82A2, 0x0000}, {0x8343, 0x0000}},  // class 14: い イ
    {127, 1, {0x82BE, 0x0000}, {0x835F, 0x0000}},  // class 15: だ ダ
};

const ClassEndings kClassEndings[] = {
    {11, 0, 9}, {12, 9, 1}, {13, 10, 2}, {14, 12, 1}, {15, 13, 1},
};

}  // namespace

uint16_t partOfSpeechOfPlainClass(uint16_t wordClass) {
    if (wordClass >= 1 && wordClass <= 10) return kPlainClassCodes[wordClass];
    return wordClass == kSymbolClass ? kSymbolCode : 0;
}

const InflectionEnding* endingsOfClass(uint16_t wordClass, int* count) {
    for (const ClassEndings& entry : kClassEndings) {
        if (entry.wordClass == wordClass) {
            *count = entry.count;
            return &kEndings[entry.first];
        }
    }
    *count = 0;
    return nullptr;
}

const InflectionEnding* endingOfPartOfSpeech(uint16_t partOfSpeech) {
    for (const InflectionEnding& ending : kEndings) {
        if (ending.partOfSpeech == partOfSpeech) return &ending;
    }
    return nullptr;
}

uint16_t wordClassOfPartOfSpeech(uint16_t partOfSpeech) {
    for (const ClassEndings& entry : kClassEndings) {
        for (uint16_t i = 0; i < entry.count; ++i) {
            if (kEndings[entry.first + i].partOfSpeech == partOfSpeech) return entry.wordClass;
        }
    }
    for (uint16_t wordClass = 1; wordClass <= 10; ++wordClass) {
        if (kPlainClassCodes[wordClass] == partOfSpeech) return wordClass;
    }
    return partOfSpeech == kSymbolCode ? kSymbolClass : 0;
}

uint16_t wildcardOfClass(uint16_t wordClass) {
    switch (wordClass) {
        case 11:
            return kAnyGodanVerb;
        case 12:
            return kAnyIchidanVerb;
        case 13:
            return kAnySuruVerb;
        case 14:
            return kAnyIAdjective;
        case 15:
            return kAnyNaAdjective;
        default:
            return 0;
    }
}

bool searchCodeCovers(uint16_t key, uint16_t partOfSpeech) {
    if (key == 0 || key == partOfSpeech) return true;
    for (uint16_t wordClass = kFirstInflectingClass; wordClass <= kLastInflectingClass;
         ++wordClass) {
        if (wildcardOfClass(wordClass) == key) {
            return wordClassOfPartOfSpeech(partOfSpeech) == wordClass;
        }
    }
    return false;
}

}  // namespace kvxlang
