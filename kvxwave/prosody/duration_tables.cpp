/*
 * Defines the constant tables and two lookups that the duration model reads for intrinsic lengths,
 * corrections and limits. Consonant rows are indexed by consonant code minus one, so cons::kR
 * reads row 0 and cons::kP reads row 29. Vowel columns run A I U E O. geminateLength is keyed by
 * the following mora's consonant, and vowelMinimum by a vowel code.
 */
#include "kvxwave/prosody/duration_tables.h"

#include "kvxwave/prosody/element.h"

namespace kvx::wave::prosody::durations {

// r rY w y n nY m mY ng ngy z j b bY d dY g gY f hY kY t pY h s sH cH tS k p
const uint8_t kVowelLength[kConsonants][5] = {
    {96, 82, 72, 90, 93}, {83, 82, 77, 85, 91}, {96, 72, 67, 85, 80}, {82, 72, 83, 85, 79},
    {80, 78, 71, 91, 83}, {83, 78, 77, 85, 91}, {83, 74, 67, 77, 86}, {83, 74, 77, 85, 91},
    {91, 78, 69, 94, 91}, {83, 78, 77, 85, 91}, {89, 72, 67, 93, 74}, {91, 67, 73, 85, 79},
    {98, 73, 84, 78, 83}, {83, 73, 77, 85, 91}, {82, 72, 67, 93, 81}, {83, 72, 77, 85, 91},
    {91, 78, 69, 94, 91}, {83, 78, 77, 85, 91}, {70, 54, 61, 90, 67}, {83, 54, 77, 85, 91},
    {83, 53, 77, 85, 91}, {71, 79, 65, 78, 71}, {83, 78, 77, 85, 91}, {70, 54, 61, 90, 67},
    {76, 77, 44, 73, 63}, {78, 59, 66, 85, 70}, {84, 52, 65, 72, 70}, {84, 72, 52, 85, 80},
    {74, 53, 56, 72, 63}, {80, 78, 48, 60, 78},
};

// Uses the same layout as kVowelLength. For example, cons::kT (0x16) reads row 21, so the
// consonant of "ti" (column I) starts at 98 ms at the reference speed.
const uint8_t kConsonantLength[kConsonants][5] = {
    {18, 24, 24, 21, 19},      {27, 24, 27, 27, 27},    {36, 36, 36, 36, 36},
    {32, 34, 36, 34, 34},      {43, 44, 42, 45, 39},    {48, 44, 48, 48, 48},
    {50, 53, 54, 49, 53},      {57, 53, 57, 57, 57},    {33, 47, 39, 39, 39},
    {48, 47, 48, 48, 48},      {54, 61, 66, 52, 61},    {55, 70, 73, 69, 64},
    {46, 47, 50, 44, 53},      {63, 47, 63, 63, 63},    {36, 38, 38, 38, 39},
    {37, 38, 37, 37, 37},      {33, 47, 39, 39, 39},    {48, 47, 48, 48, 48},
    {70, 82, 70, 70, 70},      {70, 82, 70, 70, 70},    {93, 96, 93, 93, 93},
    {69, 98, 70, 72, 68},      {81, 94, 81, 81, 81},    {60, 82, 71, 74, 58},
    {79, 89, 107, 87, 86},     {85, 110, 108, 102, 94}, {105, 112, 114, 104, 91},
    {104, 104, 104, 104, 104}, {73, 96, 90, 76, 76},    {84, 94, 77, 70, 82},
};

// Only the last ten rows, kY through p, set present; the empty rows above value-initialize to all
// zeros with present false. The fields run consonantI, vowelI, consonantU, vowelU, so t gives 85
// and 71 for a devoiced i and 46 and 72 for a devoiced u. The rows for s and tS hold zeros for
// devoiced i.
const DevoicedLengths kDevoiced[kConsonants] = {
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},                       // r .. hY
    {102, 107, 90, 0, true},  // kY
    {85, 71, 46, 72, true},   // t
    {102, 90, 108, 0, true},  // pY
    {58, 38, 50, 43, true},   // h
    {0, 0, 76, 31, true},     // s
    {77, 41, 74, 45, true},   // sH
    {75, 35, 72, 36, true},   // cH
    {0, 0, 71, 36, true},     // tS
    {72, 40, 68, 42, true},   // k
    {72, 40, 68, 42, true},   // p
};

// Indexed A I U E O, so a unit that opens on the vowel E gets 95 ms.
const uint8_t kFirstVowelLength[5] = {93, 82, 68, 95, 91};

const uint8_t kVowelAfterVowelLength[5][5] = {
    {83, 90, 86, 89, 93},  {98, 93, 95, 87, 91}, {89, 90, 89, 89, 92},
    {99, 97, 95, 103, 94}, {92, 92, 90, 92, 81},
};

// Only the voiceless consonants listed here have their own length. Every other code falls to 108,
// including 0 when no mora follows.
uint8_t geminateLength(uint8_t next) {
    switch (next) {
        case cons::kKy:
            return 102;
        case cons::kT:
            return 107;
        case cons::kPy:
            return 90;
        case cons::kS:
            return 85;
        case cons::kSh:
            return 71;
        case cons::kCh:
            return 46;
        case cons::kTs:
            return 72;
        case cons::kK:
            return 102;
        case cons::kP:
            return 90;
        default:
            return 108;
    }
}

// No row sets both fields: each row either adds a signed amount or names a fixed length. For
// example, z (row 10) adds 25 ms, while t (row 21) is replaced by 39 ms.
const InitialCorrection kInitialCorrection[kConsonants] = {
    {12, 0}, {12, 0}, {7, 0},  {7, 0},  {-6, 0}, {-6, 0}, {-12, 0}, {-12, 0}, {11, 0}, {11, 0},
    {25, 0}, {11, 0}, {11, 0}, {11, 0}, {11, 0}, {11, 0}, {11, 0},  {11, 0},  {-7, 0}, {-7, 0},
    {0, 39}, {0, 39}, {0, 23}, {-7, 0}, {8, 0},  {2, 0},  {0, 54},  {0, 65},  {0, 39}, {0, 23},
};

// Added to a plain vowel right before a pause, indexed A I U E O; an E gains 35 ms.
const uint8_t kPrePauseVowelLengthening[5] = {16, 27, 6, 35, 36};

// A maximum of 0 means no upper bound. Only f, hY, h, s and sH have one; s, for example, is held
// between 39 and 387 ms.
const ConsonantLimit kConsonantLimit[kConsonants] = {
    {23, 0},   {25, 0},   {21, 0},   {20, 0},   {22, 0}, {20, 0}, {21, 0}, {21, 0},
    {21, 0},   {24, 0},   {25, 0},   {23, 0},   {24, 0}, {24, 0}, {25, 0}, {25, 0},
    {26, 0},   {24, 0},   {31, 229}, {28, 333}, {26, 0}, {25, 0}, {25, 0}, {23, 284},
    {39, 387}, {45, 395}, {35, 0},   {50, 0},   {43, 0}, {25, 0},
};

// The floor covers the nasal and the devoiced vowels as well. Any other code, such as the geminate
// or long-vowel code, returns 0, which imposes no floor.
uint16_t vowelMinimum(uint8_t v) {
    switch (v) {
        case vowel::kNasal:
            return 24;
        case vowel::kA:
            return 26;
        case vowel::kI:
            return 28;
        case vowel::kU:
            return 26;
        case vowel::kE:
            return 25;
        case vowel::kO:
            return 26;
        case vowel::kDevoicedI:
            return 28;
        case vowel::kDevoicedU:
            return 26;
        default:
            return 0;
    }
}

// Indexed by J − 1, with groups of eight or more morae reading the last entry. The target shrinks
// from 165 ms per mora for a one-mora group to 142.
const uint8_t kBreathGroupTarget[8] = {165, 163, 159, 152, 147, 144, 143, 142};

}  // namespace kvx::wave::prosody::durations
