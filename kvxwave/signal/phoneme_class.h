// Phoneme classes of unit selection: every timing entry's code maps to a class 0..40, the
// numbering the wave dictionary's selection tables and unit index use.
#pragma once

#include <cstdint>

namespace kvx::wave::signal {

namespace cls {
constexpr int kSilence = 0;
constexpr int kA = 1, kI = 2, kU = 3, kE = 4, kO = 5, kDevoicedI = 6, kDevoicedU = 7;
constexpr int kNasal = 8;
constexpr int kGeminate = 9;
constexpr int kFirstConsonant = 10;  // r
constexpr int kLastConsonant = 39;   // p
constexpr int kSentenceEnd = 40;     // silence closing a sentence
}  // namespace cls

// The class of a timing entry's code: consonant codes 0x01-0x1E, vowel codes, pauses (0).
// A long vowel takes `previousVowelClass`. -1 for codes without a class.
int phonemeClass(uint8_t code, int previousVowelClass);

inline bool isVowelClass(int c) {
    return c >= cls::kA && c <= cls::kO;
}
inline bool isSilenceClass(int c) {
    return c == cls::kSilence || c == cls::kSentenceEnd;
}

}  // namespace kvx::wave::signal
