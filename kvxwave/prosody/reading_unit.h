// Cutting the prepared phonetic string into reading units, the commands at a unit's head,
// and the sentence pre-scan that the pitch model uses.
//
// A reading unit runs up to and including one of the unit ends 、 。 ， ． ・ ： ？ (and the
// word and sentence marks "＄Ｗ" "＄Ｓ" right after it), or up to 128 symbols; a unit cut
// without an end gets "，" appended. In synthesis "＃" with one or two digits is a unit of
// its own: a fixed sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx::wave::prosody {

constexpr size_t kMaxUnitSymbols = 128;

struct ReadingUnit {
    // Symbols of the unit: the text's symbols, its end symbol, the marks after the end.
    std::vector<uint16_t> symbols;
    uint32_t bytes = 0;            // bytes of the text the unit consumed
    int fixedSound = -1;           // 0..99 for a "＃" unit, -1 otherwise
    bool endFromText = false;      // the end symbol was read, not appended
    bool cutByFixedSound = false;  // ended because a fixed sound follows
};

enum class CutMode {
    kSynthesis,  // "＃" with digits forms a fixed-sound unit
    kPrescan,    // "＃" is an ordinary symbol
};

// Reads the next unit of text[0..remaining). False when nothing is left to read. A unit that
// consumed bytes but holds no symbol (only bytes that start no character, or a "＃" without a
// usable number) comes back with no symbols and no end.
bool readUnit(const uint8_t* text, size_t remaining, CutMode mode, ReadingUnit* unit);

bool isUnitEnd(uint16_t symbol);

// A voice command at a unit's head: one of the letters Ｆ Ｉ Ｌ Ｍ Ｐ Ｓ Ｔ Ｖ and its digit.
struct UnitCommand {
    char letter;  // 'F', 'I', 'L', 'M', 'P', 'S', 'T' or 'V'
    int value;    // 0..9
};

// Reads the commands at the head of a unit's symbols. Returns the index of the first symbol
// after the command text and the spaces that follow it (0 when the unit starts with none).
size_t readUnitCommands(const std::vector<uint16_t>& symbols, std::vector<UnitCommand>* commands);

// One reading unit of the pre-scan.
struct SentenceEntry {
    bool sentenceEnd = false;  // the unit ends with 。 ． or ？
    uint32_t pauses = 1;       // spaces and slashes before the unit end, plus one
};

// Cuts the whole string (with "＃" ordinary) and describes every unit.
std::vector<SentenceEntry> scanSentences(const uint8_t* text, size_t length);

// The first unit end within text[0..length): the byte count up to and including it, or 0 when
// there is none. Bytes that start no character are stepped over while two or more remain.
size_t findUnitEnd(const uint8_t* text, size_t length);

}  // namespace kvx::wave::prosody
