// The inventory of morae that the phonetic symbol string is written in: 188 kana forms with
// their consonant and vowel classes, the normalisation of forms that never reach the output, and
// an index from a form's first character to the candidate forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvxlang {

enum ConsonantClass : uint8_t {
    kConsonantNone = 0,
    kConsonantR = 1,
    kConsonantRy = 2,
    kConsonantW = 3,
    kConsonantY = 4,
    kConsonantN = 5,
    kConsonantNy = 6,
    kConsonantM = 7,
    kConsonantMy = 8,
    kConsonantNasalG = 9,
    kConsonantNasalGy = 10,
    kConsonantZ = 11,
    kConsonantJ = 12,
    kConsonantB = 13,
    kConsonantBy = 14,
    kConsonantD = 15,
    kConsonantDy = 16,
    kConsonantG = 17,
    kConsonantGy = 18,
    kConsonantF = 19,
    kConsonantHy = 20,
    kConsonantKy = 21,
    kConsonantT = 22,
    kConsonantPy = 23,
    kConsonantH = 24,
    kConsonantS = 25,
    kConsonantSh = 26,
    kConsonantCh = 27,
    kConsonantTs = 28,
    kConsonantK = 29,
    kConsonantP = 30,
};

enum VowelClass : uint8_t {
    kVowelMoraicNasal = 0x1F,
    kVowelA = 0x20,
    kVowelI = 0x21,
    kVowelU = 0x22,
    kVowelE = 0x23,
    kVowelO = 0x24,
    kVowelDevoicedI = 0x25,
    kVowelDevoicedU = 0x26,
    kVowelGeminate = 0x30,
    kVowelLong = 0x31,
};

// One mora form: up to three full-width Shift_JIS characters (0 where the form is shorter).
struct MoraEntry {
    uint16_t kana[3];
    uint8_t consonant;  // ConsonantClass
    uint8_t vowel;      // VowelClass
};
static_assert(sizeof(MoraEntry) == 8, "mora records are 8 bytes");

constexpr size_t kMoraCount = 188;

// Mora codes the rules name.
constexpr uint16_t kMoraLong = 0;       // ー
constexpr uint16_t kMoraLongDash = 1;   // －
constexpr uint16_t kMoraGeminate = 88;  // ッ
constexpr uint16_t kMoraNone = 0xFFFF;  // "no mora" (start of a unit or after a boundary)

extern const MoraEntry kMoraTable[kMoraCount];

// For every mora code the code written in its place (itself for most).
extern const uint8_t kMoraNormalisation[kMoraCount];

// First character of a group of forms and the first mora code of the group; sorted by character.
struct KanaIndexEntry {
    uint16_t character;
    uint16_t firstCode;
};
constexpr size_t kKanaIndexCount = 86;
extern const KanaIndexEntry kKanaIndex[kKanaIndexCount];

// Number of characters of a mora form (1..3).
size_t moraFormLength(uint16_t code);

// The mora codes whose forms begin with `character`: [*first, *last). False when none does.
bool kanaCandidates(uint16_t character, uint16_t* first, uint16_t* last);

inline uint8_t moraConsonant(uint16_t code) {
    return code < kMoraCount ? kMoraTable[code].consonant : uint8_t{kConsonantNone};
}
inline uint8_t moraVowel(uint16_t code) {
    return code < kMoraCount ? kMoraTable[code].vowel : 0;
}

}  // namespace kvxlang
