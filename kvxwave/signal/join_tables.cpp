#include "kvxwave/signal/join_tables.h"

namespace kvx::wave::signal {
namespace {

// Broad groups: 0 silence, 1 vowels and N, 2 devoiced vowels, 3 voiced consonants,
// 4 unvoiced consonants, 5 geminate closure.
constexpr uint8_t kGroup[kPhonemeClasses] = {
    0,                                                     // silence
    1, 1, 1, 1, 1,                                         // A I U E O
    2, 2,                                                  // devoiced i u
    1,                                                     // N
    5,                                                     // q
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // r .. gY
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,                    // f .. p
    0,                                                     // sentence-final silence
};

bool inRange(int c) {
    return c >= 0 && c < kPhonemeClasses;
}

}  // namespace

int32_t contextScore(int recorded, int wanted) {
    if (recorded == kNoClass || wanted == kNoClass) return 0;
    if (!inRange(recorded) || !inRange(wanted)) return -1024;
    if (recorded == wanted) return 0;
    if (kGroup[recorded] == kGroup[wanted]) return kGroup[recorded] == 1 ? -500 : -300;
    return -900;
}

int32_t joinWeight(int left, int right) {
    if (!inRange(left) || !inRange(right)) return 512;
    // Joins next to silence are heard least; joins between two vowels most.
    if (kGroup[left] == 0 || kGroup[right] == 0) return 200;
    if (kGroup[left] == 1 && kGroup[right] == 1) return 70;
    return 100;
}

int32_t insideJoinScore(int c) {
    if (!inRange(c)) return -1024;
    switch (kGroup[c]) {
        case 0:
            return 0;  // silence joins anywhere
        case 1:
            return -50;  // steady vowels join well in the middle
        case 2:
        case 4:
            return -100;
        case 5:
            return 0;
        default:
            return -200;  // voiced consonants change fast
    }
}

}  // namespace kvx::wave::signal
