// Word classes of user words (the numbers 1 to 16 of the user dictionary file) and the
// part-of-speech codes the analysis stores for them. Classes 11 to 15 inflect: their
// surface and reading end in an ending that is cut off and that decides the code.
#pragma once

#include <cstdint>

namespace kvxlang {

constexpr uint16_t kMaxWordClass = 16;
constexpr uint16_t kFirstInflectingClass = 11;
constexpr uint16_t kLastInflectingClass = 15;

// Search keys of an inflecting class whose ending was not given: any code of that class.
constexpr uint16_t kAnyGodanVerb = 1000;    // class 11: codes 90 to 98
constexpr uint16_t kAnyIchidanVerb = 1001;  // class 12: code 99
constexpr uint16_t kAnySuruVerb = 1002;     // class 13: codes 116 and 117
constexpr uint16_t kAnyIAdjective = 1004;   // class 14: code 126
constexpr uint16_t kAnyNaAdjective = 1005;  // class 15: code 127

// One ending of an inflecting class: up to two characters, as the surface may write them
// (hiragana or katakana, character by character) and as the reading must write them.
struct InflectionEnding {
    uint16_t partOfSpeech;
    uint8_t length;  // characters, 1 or 2
    uint16_t hiragana[2];
    uint16_t katakana[2];
};

// Code of a non-inflecting class 1..10 or 16; 0 for any other class.
uint16_t partOfSpeechOfPlainClass(uint16_t wordClass);

// The endings of an inflecting class 11..15 (null and 0 for any other class).
const InflectionEnding* endingsOfClass(uint16_t wordClass, int* count);

// The ending that words of this code end in; null when the code does not inflect.
const InflectionEnding* endingOfPartOfSpeech(uint16_t partOfSpeech);

// The class a stored code came from (90..98 give 11, 116 and 117 give 13); 0 when none.
uint16_t wordClassOfPartOfSpeech(uint16_t partOfSpeech);

// The wildcard search code of an inflecting class.
uint16_t wildcardOfClass(uint16_t wordClass);

// True when the search code `key` (0, a code or a wildcard) covers the stored code.
bool searchCodeCovers(uint16_t key, uint16_t partOfSpeech);

}  // namespace kvxlang
