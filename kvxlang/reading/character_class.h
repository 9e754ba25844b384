// Character classes of the unit scanner: which characters can end an analysis unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvxlang {

// One class byte per text byte: the low six bits hold the class of the character that starts
// at that byte, bit 7 marks a place where a unit may start.
enum UnitCharClass : uint8_t {
    kClassNone = 0,  // the terminator
    kClassDigit = 1,
    kClassComma = 2,
    kClassPeriod = 3,
    kClassFullStop = 4,  // "。" and the half-width full stop and comma
    kClassIdeographicComma = 5,
    kClassQuestion = 6,
    kClassExclamation = 7,
    kClassSpace = 8,
    kClassLatin = 10,
    kClassBoxDrawing = 12,
    kClassOther = 16,
    kClassTrailByte = 17,  // second byte of a two-byte character
};

constexpr uint8_t kClassMask = 0x3F;
constexpr uint8_t kBreakMark = 0x80;

// True when the byte at text[0] starts a two-byte Shift_JIS character. `next` is the byte
// after it (0 at the end of the text). A lead byte before the end of the text never takes the
// terminator as its second byte.
bool startsTwoByteChar(uint8_t lead, uint8_t next);

// Class of one character: a single byte, or a two-byte code (lead << 8 | trail).
uint8_t classOfSingleByte(uint8_t byte);
uint8_t classOfTwoByte(uint16_t code);

// Writes the class of every byte of text[0..length) into classes[0..length) (break marks
// clear) and kClassNone into classes[length]. text[length] must be the terminator.
void classifyText(const uint8_t* text, size_t length, uint8_t* classes);

// Classifies whole characters from `from` until at least `target` or `length`, whichever
// comes first; returns the position reached (a character is never split, so it may pass
// target by one byte). text[length] must be the terminator.
size_t classifyRange(const uint8_t* text, size_t from, size_t target, size_t length,
                     uint8_t* classes);

}  // namespace kvxlang
