/*
 * Keeps a handle's user words in a vector sorted by before, and each of add, remove, search,
 * lookup and size holds the critical section for its whole run. add and remove normalise the input
 * through makeWord and binary-search for its place. search and lookup binary-search by surface,
 * then walk forward while the surfaces still begin with the key or prefix.
 */
#include "kvxlang/dict/lexicon.h"

#include <algorithm>
#include <new>

#include "kvxlang/api/process_heap.h"
#include "kvxlang/dict/user_word_match.h"
#include "kvxlang/dict/word_entry.h"
#include "kvxlang/dict/word_record.h"

namespace kvxlang {

namespace {

// Holds the critical section until the end of the scope, so every early return below still
// releases it.
class SectionGuard {
  public:
    explicit SectionGuard(CRITICAL_SECTION& section) : section_(section) {
        EnterCriticalSection(&section_);
    }
    ~SectionGuard() { LeaveCriticalSection(&section_); }
    SectionGuard(const SectionGuard&) = delete;
    SectionGuard& operator=(const SectionGuard&) = delete;

  private:
    CRITICAL_SECTION& section_;
};

// True when text starts with prefix; an empty prefix matches everything, so an empty search key
// selects every word.
bool beginsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

Lexicon::Lexicon() {
    InitializeCriticalSection(&lock_);
}

Lexicon::~Lexicon() {
    DeleteCriticalSection(&lock_);
}

bool Lexicon::before(const Word& a, const Word& b) {
    if (a.surface != b.surface) return a.surface < b.surface;
    if (a.reading != b.reading) return a.reading < b.reading;
    return a.wordClass < b.wordClass;
}

// Builds the entry in register mode and copies its stems into word; on a nonzero code that code is
// returned and word is left unfilled.
bool Lexicon::makeWord(const char* surface, const char* reading, uint16_t wordClass, Word* word,
                       int32_t* code) {
    WordEntry entry;
    *code = buildEntry(surface, reading, wordClass, EntryMode::kRegister, &entry);
    if (*code != 0) return false;
    appendCodes(entry.surface, entry.surfaceLength, &word->surface);
    appendCodes(entry.reading, entry.readingLength, &word->reading);
    word->wordClass = wordClass;
    word->partOfSpeech = entry.partOfSpeech;
    return true;
}

int32_t Lexicon::add(const char* surface, const char* reading, uint16_t wordClass) {
    SectionGuard guard(lock_);
    Word word;
    int32_t code = 0;
    if (!makeWord(surface, reading, wordClass, &word, &code)) return code;
    const auto place = std::lower_bound(words_.begin(), words_.end(), word, before);
    // An equal word sits at place exactly when neither sorts before the other, so a duplicate of
    // surface, reading and class together is refused.
    if (place != words_.end() && !before(word, *place)) return LNG2RET_ALREADYREG;
    const size_t index = static_cast<size_t>(place - words_.begin());
    try {
        // The room is taken with the first word: most handles never hold one.
        if (words_.size() + 1 >= words_.capacity()) words_.reserve(words_.capacity() + kGrowth);
        words_.insert(words_.begin() + static_cast<std::ptrdiff_t>(index), std::move(word));
    } catch (const std::bad_alloc&) {
        return LNG2RET_NOMEM;
    }
    return 0;
}

int32_t Lexicon::remove(const char* surface, const char* reading, uint16_t wordClass) {
    SectionGuard guard(lock_);
    Word word;
    int32_t code = 0;
    if (!makeWord(surface, reading, wordClass, &word, &code)) return code;
    const auto place = std::lower_bound(words_.begin(), words_.end(), word, before);
    // lower_bound gives the first word not before the key; if the key still sorts before that
    // word, no equal word exists.
    if (place == words_.end() || before(word, *place)) return LNG2RET_NOTFOUND;
    words_.erase(place);
    return 0;
}

int32_t Lexicon::search(const char* surface, const char* reading, uint16_t wordClass,
                        Lng2SearchHit** hits, uint32_t* count) {
    *hits = nullptr;
    *count = 0;
    SectionGuard guard(lock_);
    WordEntry key;
    const int32_t code = buildEntry(surface, reading, wordClass, EntryMode::kSearch, &key);
    if (code != 0) return code;
    std::string keySurface;
    std::string keyReading;
    appendCodes(key.surface, key.surfaceLength, &keySurface);
    appendCodes(key.reading, key.readingLength, &keyReading);
    // The words that begin with the key's surface sort together from the key on.
    const auto first =
        std::lower_bound(words_.begin(), words_.end(), keySurface,
                         [](const Word& w, const std::string& s) { return w.surface < s; });
    std::vector<const Word*> found;
    // Reading and class are tested word by word, so words inside the run of matching surfaces can
    // be skipped.
    for (auto it = first; it != words_.end() && beginsWith(it->surface, keySurface); ++it) {
        if (!beginsWith(it->reading, keyReading)) continue;
        if (wordClass != 0 && it->wordClass != wordClass) continue;
        found.push_back(&*it);
    }
    if (found.empty()) return 0;
    // One block sized for all the hits, requested only when at least one word matched.
    auto* out = static_cast<Lng2SearchHit*>(processHeapAlloc(found.size() * sizeof(Lng2SearchHit)));
    if (out == nullptr) return LNG2RET_NOMEM;
    for (size_t i = 0; i < found.size(); ++i) {
        // Stems are at most 254 and 64 bytes, within the fields.
        found[i]->surface.copy(out[i].surface, sizeof out[i].surface - 1);
        found[i]->reading.copy(out[i].reading, sizeof out[i].reading - 1);
        out[i].wordClass = found[i]->wordClass;
    }
    *hits = out;
    *count = static_cast<uint32_t>(found.size());
    return 0;
}

int32_t Lexicon::lookup(const char* text, UserWordSink sink, void* context) {
    SectionGuard guard(lock_);
    if (text == nullptr || words_.empty()) return 0;
    const std::string all(text);
    // Prefixes grow by one full-width character of two bytes: for a 7-byte text they are 2, 4 and
    // 6 bytes, and the odd last byte is never tried.
    for (size_t bytes = 2; bytes <= all.size(); bytes += 2) {
        const std::string prefix = all.substr(0, bytes);
        const auto first =
            std::lower_bound(words_.begin(), words_.end(), prefix,
                             [](const Word& w, const std::string& s) { return w.surface < s; });
        // When no surface even begins with this prefix, no longer prefix can match either, so the
        // loop stops.
        if (first == words_.end() || !beginsWith(first->surface, prefix)) break;
        for (auto it = first; it != words_.end() && it->surface == prefix; ++it) {
            WordRecord record;
            record.partOfSpeech = it->partOfSpeech;
            record.surfaceLength = static_cast<uint8_t>(it->surface.size() / 2);
            record.readingLength = static_cast<uint8_t>(it->reading.size() / 2);
            record.surface = it->surface.c_str();
            record.reading = it->reading.c_str();
            record.recordKind = kRecordUser;
            record.accent = kNoAccent;
            // A sink that returns false ends the whole lookup, which still returns 0.
            if (!sink(context, record)) return 0;
        }
    }
    return 0;
}

size_t Lexicon::size() {
    SectionGuard guard(lock_);
    return words_.size();
}

}  // namespace kvxlang
