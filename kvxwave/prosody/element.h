// Elements of a parsed reading unit: one two-byte element per mora (consonant code, vowel
// code) and records for accent phrases, pauses, the unit end and fixed sounds.
#pragma once

#include <cstdint>

namespace kvx::wave::prosody {

// Consonant codes (first byte of a mora element).
namespace cons {
constexpr uint8_t kR = 0x01, kRy = 0x02, kW = 0x03, kY = 0x04, kN = 0x05, kNy = 0x06, kM = 0x07,
                  kMy = 0x08, kNg = 0x09, kNgy = 0x0A, kZ = 0x0B, kJ = 0x0C, kB = 0x0D, kBy = 0x0E,
                  kD = 0x0F, kDy = 0x10, kG = 0x11, kGy = 0x12, kF = 0x13, kHy = 0x14, kKy = 0x15,
                  kT = 0x16, kPy = 0x17, kH = 0x18, kS = 0x19, kSh = 0x1A, kCh = 0x1B, kTs = 0x1C,
                  kK = 0x1D, kP = 0x1E;
constexpr uint8_t kFirst = kR;
constexpr uint8_t kLast = kP;
constexpr uint8_t kPad = 0xFF;  // a mora without consonant
}  // namespace cons

// Vowel codes (second byte of a mora element).
namespace vowel {
constexpr uint8_t kNasal = 0x1F;  // moraic nasal N
constexpr uint8_t kA = 0x20, kI = 0x21, kU = 0x22, kE = 0x23, kO = 0x24;
constexpr uint8_t kDevoicedI = 0x25, kDevoicedU = 0x26;
constexpr uint8_t kGeminate = 0x30;  // q
constexpr uint8_t kLong = 0x31;      // long vowel "-"
}  // namespace vowel

// Record codes.
namespace rec {
constexpr uint8_t kAt0 = 0x40, kAt1 = 0x41, kWt0 = 0x42, kWt1 = 0x43, kSt0 = 0x44, kSt1 = 0x45;
constexpr uint8_t kPh0 = 0x50, kPh1 = 0x51;
constexpr uint8_t kBp0 = 0x59, kBp1 = 0x5A, kBp2 = 0x5B, kBp3 = 0x5F;
constexpr uint8_t kTk = 0x60;
}  // namespace rec

struct Element {
    uint8_t code = 0;   // consonant code, kPad, or a record code
    uint8_t value = 0;  // vowel code, accent position, pause or unit-end value
};

inline bool isMoraCode(uint8_t code) {
    return (code >= cons::kFirst && code <= cons::kLast) || code == cons::kPad;
}
inline bool isConsonant(uint8_t code) {
    return code >= cons::kFirst && code <= cons::kLast;
}
inline bool isPhraseRecord(uint8_t code) {
    return code >= 0x40 && code <= 0x4F;
}
inline bool isPauseRecord(uint8_t code) {
    return code == rec::kPh0 || code == rec::kPh1 || code == rec::kBp0 || code == rec::kBp1 ||
           code == rec::kBp2 || code == rec::kBp3;
}
inline bool isUnitEndRecord(uint8_t code) {
    return code == rec::kBp0 || code == rec::kBp1 || code == rec::kBp2 || code == rec::kBp3;
}
inline bool isDevoiced(uint8_t v) {
    return v == vowel::kDevoicedI || v == vowel::kDevoicedU;
}
// A, I, U, E, O (voiced vowels).
inline bool isPlainVowel(uint8_t v) {
    return v >= vowel::kA && v <= vowel::kO;
}

// The label of an element code ("Q", "A", "rY", "AT0", "PAD" ...), or null for a code without
// one.
const char* elementLabel(uint8_t code);

}  // namespace kvx::wave::prosody
