// Numbers, numerals and counters read as people say them. After the best path of a unit is
// found, digit strings become numeral words with place values or digit by digit, a decimal point
// reads テン, a currency sign moves behind its number, times, dates and fractions written with
// "：" and "／" read as such, and numerals and counters take the sound changes of spoken
// Japanese (サンビャク, イッポン, ヒトツ, ツイタチ); then the numeral expressions get their
// accents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxlang/analysis/node_pool.h"
#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

class SystemDictionary;

struct NumberSettings {
    int32_t numericMode = 1;  // 1 numbers (digits after a decimal point one by one), 2, 3
    int32_t signMode = 1;     // 1 symbols silent, currency moved; 2 symbols read
};

// A stretch of consecutive words and its type.
struct WordRun {
    WordNode* first = nullptr;
    WordNode* last = nullptr;
    uint8_t type = 0;
};

// The numeral expression runs of a unit, kept from the readings to the accents.
struct NumeralRuns {
    std::vector<WordRun> runs;
};

// Rewrites the unit's numbers and counters. Returns 0 or LNG2RET_NOMEM (pool or heap exhausted;
// the unit cannot be read). `dictionary` may be null: numerals are then made from the library's
// own numeral table.
int32_t readNumbers(UnitContext& unit, NodePool& pool, SystemDictionary* dictionary,
                    const NumberSettings& settings, NumeralRuns* runs);

// The accent of a katakana word that the dictionary did not know as a whole (Shift_JIS codes of
// its surface): on the third mora from its end (a final "ー" not counted), moved off a mora that
// cannot carry it (ッ, ン, ー); 0 for one mora, 1 for two.
int loanwordAccent(const uint16_t* surface, size_t chars);

// Sets the word accents and combination pairs inside the numeral expressions; runs after the
// words' accent attributes are unpacked.
void accentNumerals(UnitContext& unit, NumeralRuns& runs);

}  // namespace kvxlang
