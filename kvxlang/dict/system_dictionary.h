// The system dictionary as the analysis reads it: a view over the mapped file image that finds
// the entries beginning with a character, decodes them into word records, and holds the parsed
// fixed expressions. One object per handle: the walk state (current block, previous surface and
// reading for the prefix sharing) is the handle's own, the image is shared and never copied.
// Every read is checked against the image size; a damaged entry or block is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kvxlang/dict/system_dictionary_format.h"
#include "kvxlang/dict/word_record.h"

namespace kvxlang {

enum class SystemDictionaryStatus {
    kOk,
    kNotADictionary,  // too short, or the index or fixed-expression section lies outside it
    kTablesMismatch,  // stamped for other linguistic tables or by a newer compiler
    kNoMemory,        // the fixed expressions could not be stored
};

// One fixed expression: its component words and the compound record that stands for the whole
// in the lattice. Text pointers of the records point into the group's own strings.
struct FixedExpressionGroup {
    uint16_t firstCharacter = 0;    // the compound surface's first character
    std::vector<WordRecord> words;  // record kind 4, one per component
    WordRecord compound;            // code 999, record kind 4, with a compound pattern
    std::string surface;            // all components' surfaces joined (Shift_JIS)
    std::string reading;            // all components' readings joined (Shift_JIS katakana)
    std::vector<uint16_t> surfaceCharacters;  // the joined surface as 16-bit codes
};

class SystemDictionary {
  public:
    // Receives each candidate; its text pointers are valid only during the call, so a sink that
    // keeps the word copies the record and its text. Returning false stops the walk.
    using CandidateSink = bool (*)(void* context, const WordRecord& record);

    SystemDictionary() = default;
    SystemDictionary(const SystemDictionary&) = delete;
    SystemDictionary& operator=(const SystemDictionary&) = delete;

    // Attaches to a file image of `size` bytes that outlives this object, checks its header and
    // stamp and parses the fixed-expression section. On failure the object stays detached and
    // `reason` (when given) says why in one line.
    SystemDictionaryStatus attach(const uint8_t* image, size_t size, std::string* reason = nullptr);
    bool attached() const { return image_ != nullptr; }
    void detach();

    // Whether any entry begins with `character`; positions the walk at its block either way.
    bool hasWords(uint16_t character);
    // Reads the next entry of the current block into the working entry: 0 when one was read
    // (it may still be unusable, see decode), -1 at the end of the block or of its usable bytes.
    int nextEntry();
    // The raw fields of the entry nextEntry last read.
    const sysdic::DictionaryEntry& entry() {
        settleEntry();
        return entry_;
    }
    // Whether the last entry read is usable: its text and codes are sound.
    bool entryUsable() {
        settleEntry();
        return entryUsable_;
    }
    // Builds the word record of the current entry; false (and no record) for an unusable one.
    // The record's text points into this object and is valid until the next walk call.
    bool decode(WordRecord* record);

    // Calls `sink` for every usable entry whose surface equals the start of `text` (`count`
    // characters from the position to the end of the analysis unit), in block order, leaving
    // out the words that the five-byte attribute keeps from the lattice (always, or while the
    // sign mode, property 3, is 2). False when the sink stopped the walk.
    bool candidatesAt(const uint16_t* text, size_t count, int32_t signMode, CandidateSink sink,
                      void* context);

    // The one-character word of `character` with part-of-speech `partOfSpeech`, if any. The
    // record's text is valid until the next walk call.
    bool findEntry(uint16_t character, uint16_t partOfSpeech, WordRecord* record);

    // The fixed expressions parsed at attach, ordered by first character.
    const std::vector<FixedExpressionGroup>& fixedExpressions() const { return fixed_; }

    // The stamp found in the header: 0 for an unstamped file.
    uint32_t formatVersion() const { return formatVersion_; }

  private:
    bool readSurface(const uint8_t*& p, const uint8_t* end);
    // Reads the fields after the texts of the entry nextEntry last read, once, and decides
    // whether it is usable; the walk itself reads only the texts.
    void settleEntry();
    void clearTail();
    bool readReading(const uint8_t*& p, const uint8_t* end);
    bool parseFixedExpressions(const uint8_t* section, size_t length);

    // Where the longer entries of a large block begin, by their second character, and within a
    // large group of one second character, by their third: a lookup then walks only the entries
    // that share the text's first two or three characters. Each start keeps the walk state
    // before its entry, which the prefix sharing of that entry reads.
    struct WalkStart {
        uint16_t character = 0;  // the second (or third) character of the entries from here
        const uint8_t* cursor = nullptr;
        sysdic::DictionaryEntry previous;
        bool surfaceKnown = false;
        bool readingKnown = false;
    };
    using WalkStarts = std::vector<WalkStart>;
    const WalkStarts& secondCharacterStarts(uint16_t character);
    // Walks on from the current state and records where each run of entries with the same
    // character at index `at` begins; for `at` above 1 the walk ends where the character
    // before it is no longer `within`.
    void recordStarts(size_t at, uint16_t within, WalkStarts* starts);
    const WalkStarts& thirdCharacterStarts(uint16_t first, uint16_t second, const WalkStart& from);
    // Walks the shorter entries at the start of a group (those with fewer than `length`
    // characters, sorted first) through emitIfMatch. False when the sink stopped the walk; *done
    // when the walk ended (the block, or an entry past the text) before a longer entry.
    bool walkShorterEntries(size_t length, const uint16_t* text, size_t count, int32_t signMode,
                            CandidateSink sink, void* context, bool* done);
    // The walk state before the next entry, and back to such a state.
    WalkStart snapshot() const;
    void restore(const WalkStart& start);
    // The start of `character` among sorted starts; null when there is none.
    static const WalkStart* findStart(const WalkStarts& starts, uint16_t character);
    bool emitIfMatch(const uint16_t* text, size_t count, int32_t signMode, CandidateSink sink,
                     void* context, bool* stop);

    const uint8_t* image_ = nullptr;
    size_t size_ = 0;
    const uint8_t* index_ = nullptr;

    // Walk state.
    uint16_t blockCharacter_ = 0;
    const uint8_t* cursor_ = nullptr;
    const uint8_t* blockEnd_ = nullptr;
    sysdic::DictionaryEntry entry_;
    bool entryUsable_ = false;
    // The entry whose fields after its texts are still to be read: its header and those fields.
    bool tailPending_ = false;
    const uint8_t* tailHeader_ = nullptr;
    const uint8_t* tailAt_ = nullptr;
    const uint8_t* tailEnd_ = nullptr;
    bool surfaceKnown_ = false;  // the working surface can be shared by the next entry
    bool readingKnown_ = false;  // the working reading can be shared by the next entry
    size_t previousSurfaceLength_ = 0;
    size_t previousReadingLength_ = 0;

    // Text of the last decoded record.
    char surfaceText_[sysdic::kMaxSurfaceLength * 2] = {};
    char readingText_[sysdic::kMaxReadingCodes * 4] = {};

    uint32_t formatVersion_ = 0;
    std::vector<FixedExpressionGroup> fixed_;
    std::unordered_map<uint16_t, WalkStarts> starts_;
    std::unordered_map<uint32_t, WalkStarts> thirdStarts_;  // key: first << 16 | second
};

}  // namespace kvxlang
