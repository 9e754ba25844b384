// The marks, boundary marks and command letters of the phonetic symbol string, as NUL-terminated
// Shift_JIS texts, and the characters that readings carry as marks.
#pragma once

#include <cstdint>

namespace kvxlang {

extern const char kMarkDevoiced[];       // ％
extern const char kMarkNasal[];          // ＆
extern const char kMarkNoPause[];        // ＠０
extern const char kMarkWordEnd[];        // ＄Ｗ
extern const char kMarkSentenceEnd[];    // ＄Ｓ
extern const char kMarkAfterCommands[];  // 　 (words follow the command run)
extern const char kMarkCommandsOnly[];   // ， (the unit holds only commands)
extern const char kMarkFixedSound[];     // ＃

// The accent nucleus mark of mark type 0, 1 or 2 (any other type is written as type 0).
const char* accentMark(uint8_t markType);

// The boundary mark of state 1..7, or null for any other state.
const char* boundaryMark(uint16_t state);

// The command letter of a command record's tag code, or null when the code writes nothing.
const char* commandLetter(uint16_t commandCode);

// Full-width digit 0..9.
const char* fullWidthDigit(unsigned digit);

// Characters (16-bit Shift_JIS codes) with a meaning of their own inside readings.
constexpr uint16_t kCharAccentInReading = 0x8166;   // ’
constexpr uint16_t kCharSplit = 0x8151;             // ＿
constexpr uint16_t kCharSpace = 0x8140;             // 　
constexpr uint16_t kCharIdeographicComma = 0x8141;  // 、
constexpr uint16_t kCharComma = 0x8143;             // ，
constexpr uint16_t kCharPeriod = 0x8144;            // ．
constexpr uint16_t kCharMiddleDot = 0x8145;         // ・
constexpr uint16_t kCharQuestion = 0x8148;          // ？
constexpr uint16_t kCharDash = 0x817C;              // －
constexpr uint16_t kCharOpenParen = 0x8169;         // （

inline bool isFullWidthLatin(uint16_t c) {
    return (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A);
}

}  // namespace kvxlang
