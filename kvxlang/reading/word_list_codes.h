// The part-of-speech code sets and character sets that the word-list adjustments and the text
// division test. The codes are those of the system dictionary.
#pragma once

#include <cstdint>

namespace kvxlang {

bool isPrefixCode(uint16_t pos);    // an honorific prefix such as お or 御
bool isStemCode(uint16_t pos);      // a word stem that takes a following form
bool isFormCode(uint16_t pos);      // the form that follows a stem
bool isNumeralCode(uint16_t pos);   // a numeral
bool isAttachedCode(uint16_t pos);  // attached words: never preceded by a word end
// The endings in front of which a stem and its form are joined.
bool isStemPairEnding(uint16_t pos);

// Character sets (16-bit Shift_JIS codes).
bool isDivisionDigit(uint16_t c);  // ０..９ and the kanji numerals 〇 一 .. 九
bool isHiraganaCharacter(uint16_t c);
bool isKatakanaCharacter(uint16_t c);
bool isLetterCharacter(uint16_t c);  // full-width Latin, Greek and Cyrillic letters
bool isSmallKana(uint16_t c);        // ァィゥェォャュョ and their hiragana forms

}  // namespace kvxlang
