// How well recorded phonemes join: the context, weight and per-class tables that unit
// selection scores joins with. They describe the synthesiser's idea of a good join, not one
// voice, so they live here rather than in the wave dictionary.
#pragma once

#include <cstdint>

namespace kvx::wave::signal {

constexpr int kPhonemeClasses = 41;
constexpr int kNoClass = 112;  // a recording has no phoneme on that side

// Score (0 best, negative worse) of a recorded context class where the plan wants another.
int32_t contextScore(int recorded, int wanted);
// Weight of a join between two classes (the divisor or multiplier of the context score).
int32_t joinWeight(int left, int right);
// Score of joining two recordings inside a phoneme of this class.
int32_t insideJoinScore(int phonemeClass);

}  // namespace kvx::wave::signal
