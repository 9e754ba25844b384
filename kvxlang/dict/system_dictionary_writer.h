// Builds a system dictionary file image from entries and fixed expressions: sorts the entries
// into their blocks, shares surface and reading prefixes and writes one-byte characters wherever
// the format allows, and stamps the header. Used by the dictionary compiler and by tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kvxlang/dict/system_dictionary_format.h"

namespace kvxlang {

// One word of a fixed expression, in plain Shift_JIS codes.
struct FixedExpressionWord {
    std::vector<uint16_t> surface;  // 1..10 characters
    std::vector<uint16_t> reading;  // 0..10 characters
    uint8_t accent = 0;             // 0..98, or 99 for none
    uint16_t partOfSpeech = 1;      // 1..797
    uint8_t nibbles[8] = {};        // A1, A2, F0, V0, F1, V1, F2, V2
};

struct DictionaryImageOptions {
    bool bigEndianHeader = false;
    bool stamp = true;  // write the format version and the tables' checksum
};

// An entry the format could not hold, with the tag its caller gave it (a source line).
struct SkippedEntry {
    uint32_t tag;
    std::string reason;
};

class DictionaryImageBuilder {
  public:
    // Adds an entry; `tag` comes back with it when it is skipped. Entries may come in any
    // order; entries of equal surface keep the order they were added in.
    void addEntry(const sysdic::DictionaryEntry& entry, uint32_t tag);
    // Adds a group of 1..9 words; false (and nothing added) when the group or one of its words
    // breaks a limit of the format, with the reason.
    bool addFixedExpression(const std::vector<FixedExpressionWord>& words, std::string* reason);

    size_t entryCount() const { return entries_.size(); }
    // Room for `count` entries, when the caller knows about how many will come.
    void reserve(size_t count) { entries_.reserve(count); }

    // Writes the image. Entries whose encoding exceeds the format's limits, or whose first
    // character has no index slot, are left out and listed in `skipped`. `progress`, when
    // given, is called now and then with the entries done and the total.
    std::vector<uint8_t> build(const DictionaryImageOptions& options,
                               std::vector<SkippedEntry>* skipped,
                               const std::function<void(size_t, size_t)>& progress = {});

  private:
    struct Item {
        sysdic::DictionaryEntry entry;
        uint32_t tag;
    };
    std::vector<Item> entries_;
    std::vector<std::vector<FixedExpressionWord>> fixed_;
};

// Encodes one entry after `previous` (the entry before it in the same block, or null for the
// block's first); false with a reason when the format cannot hold it.
bool encodeDictionaryEntry(const sysdic::DictionaryEntry& entry,
                           const sysdic::DictionaryEntry* previous, std::vector<uint8_t>* out,
                           std::string* reason);

// Surface order of entries within a block: by 16-bit codes, a prefix before what it begins.
bool surfaceLess(const sysdic::DictionaryEntry& a, const sysdic::DictionaryEntry& b);

}  // namespace kvxlang
