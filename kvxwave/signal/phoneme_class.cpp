#include "kvxwave/signal/phoneme_class.h"

#include "kvxwave/prosody/element.h"

namespace kvx::wave::signal {

int phonemeClass(uint8_t code, int previousVowelClass) {
    namespace p = prosody;
    if (p::isConsonant(code)) return code + 9;  // r (0x01) is class 10 ... p (0x1E) class 39
    if (code >= p::vowel::kA && code <= p::vowel::kDevoicedU) return code - p::vowel::kA + 1;
    if (code == p::vowel::kNasal) return cls::kNasal;
    if (code == p::vowel::kGeminate) return cls::kGeminate;
    if (code == p::vowel::kLong) return previousVowelClass > 0 ? previousVowelClass : cls::kA;
    if (p::isPauseRecord(code)) return cls::kSilence;
    return -1;
}

}  // namespace kvx::wave::signal
