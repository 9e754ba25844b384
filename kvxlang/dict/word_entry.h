// The canonical form of a user word: full-width surface and katakana reading with the
// inflectional ending cut off, and the part-of-speech code of its class. User dictionary
// sections store these entries packed; the lexicon and the searches compare them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvxlang {

constexpr size_t kMaxSurfaceChars = 127;
constexpr size_t kMaxReadingChars = 32;
constexpr size_t kWordEntryHeaderBytes = 6;
constexpr size_t kMaxWordEntryBytes =
    kWordEntryHeaderBytes + 2 * (kMaxSurfaceChars + kMaxReadingChars);  // 324

struct WordEntry {
    uint16_t partOfSpeech = 0;
    uint8_t surfaceLength = 0;  // characters
    uint8_t readingLength = 0;  // characters
    uint16_t surface[kMaxSurfaceChars] = {};
    uint16_t reading[kMaxReadingChars] = {};

    // Bytes of the packed form: 6 + 2 x (surface + reading characters).
    uint16_t size() const {
        return static_cast<uint16_t>(kWordEntryHeaderBytes + 2 * (surfaceLength + readingLength));
    }
};

enum class EntryMode {
    kRegister,  // the word is to be stored: everything is validated
    kSearch,    // a search key: endings may be missing, class 0 means any class
};

// Builds the entry of a word. `reading` may be null. Returns 0 or an LNG2RET_ code; the
// order of checks decides which code a word with several faults gets: surface length,
// reading length, class, surface ending, reading ending, reading rules, empty stem.
int32_t buildEntry(const char* surface, const char* reading, uint16_t wordClass, EntryMode mode,
                   WordEntry* entry);

// The packed form: size and code as 16-bit little-endian, the two lengths, then the
// characters, each as two bytes lead byte first. `out` holds at least entry.size() bytes.
void packEntry(const WordEntry& entry, uint8_t* out);
// Reads a packed entry from data[0..available); false when it is cut short or its lengths
// disagree with its size.
bool unpackEntry(const uint8_t* data, size_t available, WordEntry* entry);

// The lengths of a packed entry, checked as unpackEntry checks them, for walks over many
// entries that look at a few bytes of each.
struct PackedEntryShape {
    uint16_t size = 0;
    uint8_t surfaceLength = 0;
};
bool peekEntry(const uint8_t* data, size_t available, PackedEntryShape* shape);

}  // namespace kvxlang
