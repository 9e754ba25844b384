// The phoneme classes of unit selection and how recorded phoneme names map onto them.
#pragma once

#include <cstdint>
#include <string>

namespace kvx::tools::voice {

constexpr int kClassCount = 41;
constexpr int kSilence = 0;
constexpr int kVowelA = 1;
constexpr int kVowelO = 5;
constexpr int kDevoicedI = 6;
constexpr int kDevoicedU = 7;
constexpr int kMoraicNasal = 8;
constexpr int kGeminate = 9;
constexpr int kFirstConsonant = 10;
constexpr int kLastConsonant = 39;
constexpr int kNasalG = 18;
constexpr int kNasalGy = 19;
constexpr int kG = 26;
constexpr int kGy = 27;
constexpr int kSentenceEnd = 40;  // the silence after a sentence end
constexpr int kNoClass = -1;

// How a phoneme's samples are cut: no samples, pitch-marked periods, or plain stretches.
enum class PhonemeKind { kSilence, kVoiced, kUnvoiced };

// The class of a recorded phoneme name (Open JTalk's names: "a", "I", "ky", "cl", "pau" ...),
// or kNoClass for a name the voice cannot use.
int classOfPhoneme(const std::string& name);

PhonemeKind kindOfClass(int cls);

// The recorded phoneme name of a class in label files ("sil", "a", "I" for devoiced i, "ky",
// "cl" ...); the nasal g forms, never recorded, have none (nullptr).
const char* phonemeNameOfClass(int cls);

// A short name of the class for reports ("sil", "a", "i0" for devoiced i, "ky", "QQ" ...).
const char* className(int cls);

inline bool isVowelClass(int cls) {
    return cls >= kVowelA && cls <= kVowelO;
}

}  // namespace kvx::tools::voice
