// Intrinsic lengths and limits of the duration model, in milliseconds at the reference speed
// of 7 morae per second. Consonant rows are indexed by consonant code - 1 (r .. p), vowel
// columns by A I U E O.
#pragma once

#include <cstdint>

namespace kvx::wave::prosody::durations {

constexpr int kConsonants = 30;

extern const uint8_t kVowelLength[kConsonants][5];
extern const uint8_t kConsonantLength[kConsonants][5];

// Devoiced morae: {consonant, vowel} for devoiced i and devoiced u; a row of zeros where the
// table has none.
struct DevoicedLengths {
    uint8_t consonantI, vowelI, consonantU, vowelU;
    bool present;
};
extern const DevoicedLengths kDevoiced[kConsonants];

extern const uint8_t kFirstVowelLength[5];          // vowel-initial mora starting the unit
extern const uint8_t kVowelAfterVowelLength[5][5];  // [previous vowel][this vowel]
constexpr uint8_t kVowelAfterNasal = 78;
constexpr uint8_t kNasalLength = 93;
uint8_t geminateLength(uint8_t nextConsonant);  // by the next mora's consonant code (0: none)

// Unit-initial and post-pause correction: added, or replacing the length when fixed.
struct InitialCorrection {
    int8_t add;
    uint8_t fixed;  // 0: none
};
extern const InitialCorrection kInitialCorrection[kConsonants];

extern const uint8_t kPrePauseVowelLengthening[5];

struct ConsonantLimit {
    uint16_t minimum;
    uint16_t maximum;  // 0: none
};
extern const ConsonantLimit kConsonantLimit[kConsonants];
uint16_t vowelMinimum(uint8_t vowelCode);

// Target mora length of a breath group of J = 1 .. 8 or more morae.
extern const uint8_t kBreathGroupTarget[8];

}  // namespace kvx::wave::prosody::durations
