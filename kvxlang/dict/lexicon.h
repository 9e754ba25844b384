// The lexicon: a handle's own word list in memory, never saved. Words are kept sorted by
// surface, then reading (bytewise), then class, and are offered to the lattice when an
// analysis asks for divided text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvxlang/dict/user_dictionary_lookup.h"
#include "kvxlang/kvxlang.h"
#include "platform/win32.h"

namespace kvxlang {

class Lexicon {
  public:
    // Room for this many words at first; the list grows by as many when it is nearly full.
    static constexpr size_t kGrowth = 4096;

    Lexicon();
    ~Lexicon();
    Lexicon(const Lexicon&) = delete;
    Lexicon& operator=(const Lexicon&) = delete;

    // 0, the entry builder's code (register mode), LNG2RET_ALREADYREG or LNG2RET_NOMEM.
    int32_t add(const char* surface, const char* reading, uint16_t wordClass);
    // 0, the entry builder's code or LNG2RET_NOTFOUND.
    int32_t remove(const char* surface, const char* reading, uint16_t wordClass);
    // The words whose surface and reading begin with the key's (built in search mode) and
    // whose class is `wordClass` (any when 0), as a process heap array of hit records.
    // 0 (no hits: null and 0), the key's code or LNG2RET_NOMEM.
    int32_t search(const char* surface, const char* reading, uint16_t wordClass,
                   Lng2SearchHit** hits, uint32_t* count);
    // Offers every word whose surface is a prefix of `text` (NUL-terminated Shift_JIS), shorter
    // surfaces first, as a user word record.
    int32_t lookup(const char* text, UserWordSink sink, void* context);

    size_t size();

  private:
    struct Word {
        std::string surface;  // the stem, Shift_JIS
        std::string reading;  // the stem, Shift_JIS katakana
        uint16_t wordClass = 0;
        uint16_t partOfSpeech = 0;  // the code the class and ending give, for the lattice
    };
    static bool before(const Word& a, const Word& b);
    static bool makeWord(const char* surface, const char* reading, uint16_t wordClass, Word* word,
                         int32_t* code);

    CRITICAL_SECTION lock_;
    std::vector<Word> words_;
};

}  // namespace kvxlang
