// The tables of the string rewriters that turn ruby readings into phonetic text.
#pragma once

#include <cstddef>

namespace kvxlang {

struct RewritePair {
    const char* from;  // Shift_JIS, never empty
    const char* to;    // Shift_JIS, may be empty
};

// Hiragana, half-width katakana and variant spellings to full-width katakana.
extern const RewritePair kKanaPairs[];
extern const size_t kKanaPairsCount;
// A repeated vowel after a kana of the same vowel to "ー".
extern const RewritePair kLongVowelPairs[];
extern const size_t kLongVowelPairsCount;
// Every mora followed by "　".
extern const RewritePair kMoraPairs[];
extern const size_t kMoraPairsCount;
// The forms that make an analysed reading comparable with a written one.
extern const RewritePair kComparisonPairs[];
extern const size_t kComparisonPairsCount;
// Small kana to their full-size forms.
extern const RewritePair kSmallKanaPairs[];
extern const size_t kSmallKanaPairsCount;

}  // namespace kvxlang
