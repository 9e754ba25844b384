// The binary layout of the system dictionary file, shared by the reader in the library and by
// the dictionary compiler: header fields, the first-character index, the fixed tables that give
// entry bytes their meaning (common part-of-speech codes, reading codes), the raw form of one
// entry, and the character transform of the fixed-expression section.
//
// File layout (offsets from the start of the file):
//   0     92-byte header; bit 7 of byte 3 set means its 16-bit fields at 4, 6, 24, 64, 90 and
//         its 32-bit fields at 32..60 are big-endian, clear means little-endian
//   [40]  first-character index: one 32-bit big-endian offset per double-byte character slot;
//         a character's entries fill the bytes from its slot's offset to the next slot's
//   [56]  fixed-expression section of [60] bytes (text; groups of 79-byte records)
// Bytes 8..23 are never byte-swapped; the compiler keeps its stamp there (see below).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvxlang {
namespace sysdic {

constexpr size_t kHeaderSize = 92;
constexpr size_t kIndexOffsetField = 40;         // 32-bit
constexpr size_t kFixedSectionOffsetField = 56;  // 32-bit
constexpr size_t kFixedSectionLengthField = 60;  // 32-bit
constexpr size_t kByteOrderByte = 3;
constexpr uint8_t kBigEndianBit = 0x80;

// The compiler's stamp: "KVXD", the format version and the checksum of the library's
// linguistic tables, all little-endian whatever the header's byte order. A file whose bytes
// 8..23 are all zero carries no stamp and is taken on trust; one with another content there
// comes from a writer that uses those bytes for itself and is taken on trust as well.
constexpr size_t kStampOffset = 8;
constexpr size_t kStampSize = 16;
constexpr uint8_t kStampMagic[4] = {'K', 'V', 'X', 'D'};
constexpr size_t kStampVersionOffset = 12;   // 32-bit little-endian
constexpr size_t kStampChecksumOffset = 16;  // 32-bit little-endian
constexpr uint32_t kFormatVersion = 1;

// Characters looked up in the index: double-byte codes from 0x8140 to 0xEF94.
constexpr uint16_t kFirstLookedUp = 0x8140;
constexpr uint16_t kLastLookedUp = 0xEF94;
// Slots the index must hold: up to the one after that of 0xEF94, whose offset ends its block.
constexpr size_t kIndexSlotCount = 8780;
constexpr size_t kIndexSize = kIndexSlotCount * 4;

// Index slot of a double-byte Shift_JIS character, or -1 when the character has none (a
// single-byte lead, a trail byte outside 0x40..0xFC, or a code past 0xEF94).
inline int firstCharacterSlot(uint16_t character) {
    if (character < kFirstLookedUp || character > kLastLookedUp) return -1;
    const unsigned lead = character >> 8;
    const unsigned trail = character & 0xFF;
    if (trail < 0x40 || trail > 0xFC) return -1;
    if (lead >= 0x81 && lead <= 0x9F) return static_cast<int>((lead - 0x81) * 189 + (trail - 0x40));
    if (lead >= 0xE0) return static_cast<int>((lead - 0xE0 + 31) * 189 + (trail - 0x40));
    return -1;
}

// Entry limits.
constexpr size_t kMaxEntryBytes = 63;        // six bits of length
constexpr size_t kMaxSurfaceLength = 31;     // five bits, counting the block's character
constexpr size_t kMaxReadingField = 31;      // five bits of R
constexpr size_t kMaxShareCount = 31;        // prefix shares are below 32
constexpr size_t kMaxReadingCodes = 61;      // 31 shared + 30 new
constexpr uint8_t kReadingShareBase = 0xE0;  // a reading byte above it shares 256 - byte codes
constexpr uint8_t kMaxReadingCode = 171;

// Part-of-speech kinds (bits 5..7 of byte 1).
constexpr uint8_t kPosKindFallback = 0;  // code 1, a single-character fallback word
constexpr uint8_t kPosKindCommonByte = 6;
constexpr uint8_t kPosKindTwoBytes = 7;
// Codes of kinds 1..5.
constexpr uint16_t kPosKindCodes[6] = {1, 1, 2, 5, 6, 8};

// The codes a single byte selects under kind 6.
constexpr size_t kCommonCodeCount = 115;
extern const uint16_t kCommonCodes[kCommonCodeCount];

// Reading codes 1..171 as katakana: one or two Shift_JIS characters (second 0 when one).
extern const uint16_t kReadingCodeCharacters[kMaxReadingCode + 1][2];

// Attribute bytes.
constexpr uint8_t kFiveByteAttributeLimit = 0x49;  // 0x01..0x49: five-byte attribute 1..73
constexpr uint8_t kTwoByteAttributeBase = 0x80;    // 0x81..0x9C: two-byte attribute 1..28
constexpr uint8_t kIgnoredAttributeBase = 0xA0;    // 0xA0..0xBF: no effect
constexpr uint8_t kFourByteAttributeBase = 0xC0;   // 0xC1..0xEF: four-byte attribute 1..47

// One entry as the file holds it, before the library's tables give it meaning.
struct DictionaryEntry {
    uint16_t surface[kMaxSurfaceLength] = {};  // Shift_JIS codes; [0] is the block's character
    uint8_t surfaceLength = 0;
    uint8_t readingCodes[kMaxReadingCodes] = {};
    uint8_t readingLength = 0;
    int8_t accent = -1;         // -1 (255) reads as no accent
    bool hasFrequency = false;  // F kind other than 0
    uint16_t frequency = 0;
    bool fallback = false;          // part-of-speech kind 0 (code 1, record kind 1)
    uint16_t partOfSpeech = 0;      // 1..65535; 999 with a compound pattern
    uint8_t compoundPattern = 0;    // 1..30 or 0
    uint8_t fiveByteAttribute = 0;  // 1..73 or 0
    uint8_t twoByteAttribute = 0;   // 1..28 or 0
    uint8_t fourByteAttribute = 0;  // 1..47 or 0
};

// Fixed-expression section: at most 26 groups of 1..9 records of 79 bytes.
constexpr size_t kMaxFixedGroups = 26;
constexpr size_t kMaxFixedWords = 9;
constexpr size_t kFixedRecordSize = 79;
constexpr size_t kFixedTextChars = 10;  // surface and reading fields: 10 two-byte characters
constexpr size_t kFixedSurfaceField = 0;
constexpr size_t kFixedReadingField = 20;
constexpr size_t kFixedAccentField = 40;  // 4 bytes
constexpr size_t kFixedPosField = 55;     // 4 bytes
constexpr size_t kFixedNibbleField = 70;  // 8 bytes
constexpr uint8_t kFixedSectionEnd = 0x1A;
constexpr uint8_t kFixedAccentNone = 99;

// The characters of the fixed-expression surface and reading fields are stored transformed, so
// that the section does not show its words as plain text. The transform is a fixed bijection of
// 16-bit values: exchange the two bytes, invert the low five bits of each, and rotate the value
// left by three. Every double-byte Shift_JIS code maps to a value that is neither a full-width
// space (0x8140) nor two ASCII spaces (0x2020), the two paddings that end the fields early.
inline uint16_t scrambleFixedCharacter(uint16_t code) {
    uint16_t v = static_cast<uint16_t>(((code & 0xFF) << 8) | (code >> 8));
    v ^= 0x1F1F;
    return static_cast<uint16_t>((v << 3) | (v >> 13));
}
inline uint16_t unscrambleFixedCharacter(uint16_t stored) {
    uint16_t v = static_cast<uint16_t>((stored >> 3) | (stored << 13));
    v ^= 0x1F1F;
    return static_cast<uint16_t>(((v & 0xFF) << 8) | (v >> 8));
}

// Byte access with an explicit order.
inline uint16_t loadBigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t loadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint32_t loadLittleEndian32(const uint8_t* p) {
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}
inline void storeBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline void storeLittleEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace sysdic
}  // namespace kvxlang
