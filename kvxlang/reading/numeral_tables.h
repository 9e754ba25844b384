// The fixed tables of the number rules: the numeral index with its readings, the reading
// variants and how they are chosen, the counter sound changes, the native counter table, the
// two run state machines and the numeral accent tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvxlang {

// Numeral index: 0..9 the digits, 10 幾, 11 何, 12 数, 13 十, 14 百, 15 千, 16 万, 17 億,
// 18 兆, 19 京, 20 垓.
constexpr int kNumeralCount = 21;
constexpr int kNumeralTen = 13;
constexpr int kNumeralHundred = 14;
constexpr int kNumeralThousand = 15;
constexpr int kNumeralTenThousand = 16;

struct NumeralText {
    uint16_t kanji;         // Shift_JIS code of the kanji numeral
    uint16_t digit;         // the full-width digit, 0 for the others
    const char* reading;    // Shift_JIS katakana, NUL-terminated
    const char* beforeTen;  // the reading before the decimal point "テン"
};
extern const NumeralText kNumeralTexts[kNumeralCount];
// Reading variants 1..9 of each numeral; null where the numeral keeps its reading.
extern const char* const kNumeralVariants[kNumeralCount][10];
// Accent of each numeral's own reading.
extern const int8_t kNumeralAccents[kNumeralCount];
// Accent pair (type, value) of a decimal point after the numeral; type 0 none.
extern const uint8_t kBeforeTenPairs[kNumeralCount][2];

// The numeral index of a Shift_JIS character, or -1.
int numeralIndexOf(uint16_t character);

// Variant selection M[H][L] and its inputs.
extern const uint8_t kVariantSelect[4][6];
uint8_t previousNumeralCode(int previous, int current);   // TC
uint8_t nextNumeralCode(int current, int next);           // TB
uint8_t counterClassCode(int current, int counterClass);  // TA, classes 0..14
uint8_t counterSoundChange(int numeral, int soundClass);  // T8: 0 none, 1 voiced, 2 p-form

struct KanaChange {
    uint16_t katakana;
    uint16_t hiragana;
    uint16_t voiced;
    uint16_t pForm;  // 0 when the kana has none
};
constexpr size_t kKanaChangeCount = 20;
extern const KanaChange kKanaChanges[kKanaChangeCount];

// Native counters: the texts (Shift_JIS) and, per text, the cells for 〇..九 and 十.
constexpr size_t kNativeCounterCount = 79;
struct NativeCell {
    const char* numeral;  // "" keeps the numeral's reading
    const char* counter;  // "" keeps the counter's reading
    uint8_t type;         // accent pair; type 0 keeps the counter's own
    uint8_t value;
    bool counterSilent;  // the numeral's reading says it all (十 before つ reads トー)
};
extern const char* const kNativeCounters[kNativeCounterCount];
extern const NativeCell kNativeCells[kNativeCounterCount][11];
extern const char kTwentiethDay[];   // 二十日
extern const char kTwentiethYear[];  // 二十歳

// The names of the full-width Latin capitals Ａ..Ｚ (エー, ビー ...), for spelling letter runs.
constexpr size_t kLetterCount = 26;
extern const char* const kLetterNames[kLetterCount];

// The character-run state machine (states 1..9) and the numeral-run state machine (states
// 1..22): the next state and the action for (state, key); false when the pair has no row.
struct RunStep {
    uint8_t next;
    uint8_t action;  // 1..5
};
bool characterRunStep(uint8_t state, uint8_t key, RunStep* out);
bool numeralRunStep(uint8_t state, uint8_t key, RunStep* out);

// Numeral accents: the place accent table T[large][numeral row][small] and the counter type
// table CT[numeral index][accent column].
int8_t placeAccent(int large, int numeralRow, int small);
int8_t counterTypeCode(int numeral, int column);

}  // namespace kvxlang
