// A dictionary word as the analysis sees it: the decoded form of a system dictionary entry, or a
// record made for a user dictionary word, a tag or a symbol. Text fields point into storage that
// outlives the unit's analysis (the mapped dictionary, the node pool or the tag's text).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvxlang/dict/linguistic_tables.h"

namespace kvxlang {

// Where a record came from; the rules of the later stages are stated in these numbers.
enum RecordKind : uint8_t {
    kRecordSingleCharacter = 1,  // the system dictionary's single-character fallback
    kRecordSystem = 2,           // an ordinary system dictionary word
    kRecordUser = 3,             // a user dictionary or lexicon word
    kRecordFixedExpression = 4,  // a word of a fixed expression
    kRecordJoined = 5,           // a word joined from two by the word-list rules
    kRecordCharacterRun = 6,     // katakana and letter words made from character runs
    kRecordPronunciation = 7,    // the word of a pronunciation tag
    kRecordCommand = 8,          // a voice command or fixed sound from an in-text tag
    kRecordNoPause = 18,         // the no-pause tag
    kRecordLiteral = 19,         // a ruby tag whose reading is already phonetic text
};

// The accent byte of a record that has none; as a signed value it reads -1, which asks for the
// accent to be taken from the "’" in the reading.
constexpr uint8_t kNoAccent = 255;

// Bits of WordRecord::presence: which of the optional fields the record carries.
constexpr uint8_t kHasFrequency = 0x01;          // frequency (F)
constexpr uint8_t kHasTwoByteAttribute = 0x02;   // attribute2
constexpr uint8_t kHasCompoundPattern = 0x04;    // compound
constexpr uint8_t kHasFourByteAttribute = 0x08;  // attribute4

// Bit of the entry flag byte: the symbol is read aloud even when symbols are silent.
constexpr uint8_t kEntryAlwaysRead = 0x80;

// Part-of-speech codes that the reading stages test by number.
constexpr uint16_t kPosPronoun = 4;  // 私, あなた, 何
constexpr uint16_t kPosCompound = 999;
constexpr uint16_t kPosSymbolKind4 = 529;
constexpr uint16_t kPosSymbolKind3 = 530;  // also the unit's end word
constexpr uint16_t kPosComma = 531;        // comma punctuation; also the unit's start word
constexpr uint16_t kPosOtherSymbol = 532;
constexpr uint16_t kPosSentenceEnd = 534;
constexpr uint16_t kPosSpace = 535;

// Tag codes of command records.
enum CommandCode : uint16_t {
    kCommandMaleVoice = 104,
    kCommandFemaleVoice = 105,
    kCommandSpeed = 106,
    kCommandVolume = 107,
    kCommandVoiceQuality = 108,
    kCommandIntonation = 109,
    kCommandSpeedTable = 112,
    kCommandFixedSound = 114,
    kCommandPitch = 115,
};

struct WordRecord {
    uint16_t partOfSpeech = 0;
    uint8_t surfaceLength = 0;  // characters (two bytes each)
    uint8_t readingLength = 0;  // characters (two bytes each)
    uint8_t accent = kNoAccent;
    uint8_t attribute5[5] = {};  // the five-byte attribute, or zeros
    uint8_t recordKind = 0;      // RecordKind
    uint8_t presence = 0;        // bit 0 F, bit 1 two-byte, bit 2 compound pattern, bit 3 four-byte
    uint8_t entryFlags = 0;      // kEntryAlwaysRead
    const char* surface = nullptr;  // Shift_JIS, surfaceLength two-byte characters
    const char* reading = nullptr;  // Shift_JIS katakana (or phonetic text for literal records)
    uint16_t literalLength = 0;     // literal records: reading length, which may exceed 255
    uint16_t commandCode = 0;       // command records: CommandCode
    uint16_t commandValue = 0;      // command records: the tag's value
    uint16_t tagLength = 0;         // command records: characters of the tag in the unit text
    uint16_t frequency = 0;         // F, the tie-breaker of equal paths (0 without kHasFrequency)
    uint8_t attribute2[2] = {};     // the two-byte attribute (kHasTwoByteAttribute)
    uint8_t attribute4[4] = {};     // the four-byte attribute (kHasFourByteAttribute)
    CompoundPattern compound = {};  // edges and class of a code-999 word (kHasCompoundPattern)
};

// The two-byte Shift_JIS character at index i of a record's text (its surface or reading).
inline uint16_t characterAt(const char* text, size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(text) + 2 * i;
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Reading length of a record in characters, whatever its kind.
inline uint16_t recordReadingLength(const WordRecord& r) {
    return r.recordKind == kRecordLiteral && r.literalLength != 0 ? r.literalLength
                                                                  : r.readingLength;
}

}  // namespace kvxlang
