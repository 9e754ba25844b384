// The library's linguistic tables: what the part-of-speech codes, compound pattern numbers and
// attribute numbers stored in the system dictionary mean to the analysis. The contents are
// generated from the same source as the default dictionary (see data/) into the files under
// tables/; a dictionary compiled for other tables is refused at open by its checksum stamp.
#pragma once

#include <cstdint>

namespace kvxlang {

constexpr int kMaxPartOfSpeech = 797;        // codes 1..797 index the tables; 999 is a compound
constexpr int kLeftClassCount = 220;         // left classes 1..220
constexpr int kRightClassCount = 386;        // right classes 1..386
constexpr int kCompoundPatternCount = 30;    // compound patterns 1..30
constexpr int kFiveByteAttributeCount = 73;  // five-byte attributes 1..73
constexpr int kTwoByteAttributeCount = 28;   // two-byte attributes 1..28
constexpr int kFourByteAttributeCount = 47;  // four-byte attributes 1..47

// One part-of-speech code: its connection attribute (bytes 0..2 describe the word's left edge,
// bytes 3..5 its right edge, bytes 6 and 7 are zero) and its connection classes.
struct PartOfSpeechEntry {
    uint8_t connection[8];
    uint16_t leftClass;   // 1..220; 0 for an unused code
    uint16_t rightClass;  // 1..386; 0 for an unused code
};

// A compound pattern gives a word of code 999 its edges and its prosodic class.
struct CompoundPattern {
    uint8_t connection[6];
    uint16_t leftClass;
    uint16_t rightClass;
    uint8_t prosodicClass;
};

// Indexed by code; entry 0 is unused (all zero).
extern const PartOfSpeechEntry kPartOfSpeechTable[kMaxPartOfSpeech + 1];
// Indexed by pattern number; entry 0 is unused.
extern const CompoundPattern kCompoundPatterns[kCompoundPatternCount + 1];
// Indexed by attribute number; entry 0 is unused. Five-byte attribute byte 4: bit 0 never a
// lattice candidate, bit 2 not a candidate while property 3 is 2.
extern const uint8_t kFiveByteAttributes[kFiveByteAttributeCount + 1][5];
extern const uint8_t kTwoByteAttributes[kTwoByteAttributeCount + 1][2];
extern const uint8_t kFourByteAttributes[kFourByteAttributeCount + 1][4];

// Connection codes: for the left class L of the following word and the right class R of the
// preceding word the code is kConnectionMatrix[(L - 1) / 20][R - 1][(L - 1) % 20]; 255 reads
// as -1 (no connection).
constexpr int kMatrixPlanes = 11;
constexpr int kMatrixColumns = 20;
extern const uint8_t kConnectionMatrix[kMatrixPlanes][kRightClassCount][kMatrixColumns];

// Checksum over every table above in a fixed byte order (CRC-32 of their serialisation), the
// value that the dictionary compiler stamps into the files it writes.
uint32_t linguisticTablesChecksum();

}  // namespace kvxlang
