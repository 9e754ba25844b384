// The text form of a user dictionary file and the section it is loaded into.
//
// File: the line "[LinguisticDictionary]", whose line end (CR LF, LF or CR) is the line end
// of the whole file, then one word per line: surface, comma, reading, comma, class (1..16),
// all surface and reading characters two-byte Shift_JIS.
// Section: the used size of the entry area (32-bit little-endian), a reserved area, then the
// word entries packed one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvxlang {

constexpr size_t kUserSectionBytes = 1048682;
constexpr size_t kUserReservedOffset = 4;
constexpr size_t kUserReservedBytes = 102;
// A reserved byte that is set while a writer copies a change into the entry area.
constexpr size_t kUserChangingMarkOffset = 4;
constexpr size_t kUserEntryAreaOffset = 106;
constexpr size_t kUserEntryAreaBytes = 1048572;
constexpr size_t kUserFileTextBytes = 1048574;
extern const char kUserDictionaryHeader[];  // "[LinguisticDictionary]"

uint32_t readUsedSize(const uint8_t* section);
void writeUsedSize(uint8_t* section, uint32_t used);

// Parses file text into an entry area of `capacity` bytes. Lines that are broken, or whose
// word the entry builder refuses, are skipped; a line without its line end (the text ends,
// or a NUL or 0x1A byte comes first) is dropped. Returns 0 and the bytes used, or
// LNG2RET_INVALUSERDIC (bad header, or lines but no word), LNG2RET_LARGEDIC (the words do
// not fit).
int32_t parseUserDictionaryText(const uint8_t* text, size_t length, uint8_t* area, size_t capacity,
                                uint32_t* used);

// Writes the entries of area[0..used) as file text with CR LF line ends, endings written
// back (surface in hiragana, reading in katakana), classes in ASCII digits. Returns 0,
// LNG2RET_LARGEDIC when the text would pass kUserFileTextBytes, or LNG2RET_INVALUSERDIC
// when the area holds a damaged entry.
int32_t formatUserDictionaryText(const uint8_t* area, uint32_t used, std::string* text);

}  // namespace kvxlang
