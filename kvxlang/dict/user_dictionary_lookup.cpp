/*
 * Finds the words that can begin at a place of the text, from the lexicon and from a handle's user
 * dictionaries. lookupUserDictionaryWords first has UserDictionaryReadLocks take the shared lock
 * of each distinct dictionary path. It then asks each slot's dictionary for its matching packed
 * entries, passing an index that indexOf builds once per slot while the locks are held. Each
 * returned process-heap block is unpacked by offerSlots into WordRecords for the sink and then
 * freed; a sink returning false ends the whole search with 0.
 */
#include "kvxlang/dict/user_dictionary_lookup.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "kvxlang/api/handle.h"
#include "kvxlang/api/process_heap.h"
#include "kvxlang/dict/dictionary_lock.h"
#include "kvxlang/dict/user_dictionary_file.h"
#include "kvxlang/dict/user_word_match.h"
#include "kvxlang/dict/word_entry.h"

namespace kvxlang {

namespace {

// Lets a unique_ptr hand a lookup's block back to the process heap on every exit path, the error
// return included.
struct HeapBlockFree {
    void operator()(uint8_t* block) const { processHeapFree(block); }
};

// Offers the entries of one lookup's slots as user word records.
bool offerSlots(const uint8_t* slots, size_t size, UserWordSink sink, void* context) {
    // Reused for every slot; each record points into these strings, so its text is valid only
    // until the next slot overwrites them.
    std::string surface;
    std::string reading;
    // Steps over whole slots only; a trailing piece shorter than kLookupSlotBytes is not read, and
    // a slot that does not unpack is skipped.
    for (size_t offset = 0; offset + kLookupSlotBytes <= size; offset += kLookupSlotBytes) {
        WordEntry entry;
        if (!unpackEntry(slots + offset, kLookupSlotBytes, &entry)) continue;
        surface.clear();
        reading.clear();
        appendCodes(entry.surface, entry.surfaceLength, &surface);
        appendCodes(entry.reading, entry.readingLength, &reading);
        WordRecord record;
        record.partOfSpeech = entry.partOfSpeech;
        record.surfaceLength = entry.surfaceLength;
        record.readingLength = entry.readingLength;
        record.surface = surface.c_str();
        record.reading = reading.c_str();
        record.recordKind = kRecordUser;
        record.accent = kNoAccent;
        if (!sink(context, record)) return false;
    }
    return true;
}

}  // namespace

int32_t lookupLexiconWords(Lng2Handle& handle, const char* text, UserWordSink sink, void* context) {
    return handle.lexicon.lookup(text, sink, context);
}

int32_t UserDictionaryReadLocks::acquire(Lng2Handle& handle) {
    // Locks taken by an earlier lookup in the same hold are kept; nothing is taken twice.
    if (!guards_.empty()) return 0;
    // Taken in the order of their paths, the same in every handle and process: a reader that
    // holds one lock while it waits for the next then never closes a circle with writers.
    std::vector<std::string> paths;
    for (size_t n = 1; n <= handle.userDictionaries.size(); ++n) {
        UserDictionaryRef dictionary = handle.userDictionaries.slot(n);
        if (dictionary) paths.push_back(dictionary->fullPath());
    }
    std::sort(paths.begin(), paths.end());
    // Slots naming the same file share one lock.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& path : paths) {
        guards_.push_back(std::make_unique<DictionaryLockGuard>(DictionaryLock::kShared, path));
        if (const int32_t code = guards_.back()->code(); code != 0) {
            // A failure drops the locks already taken, so the handle holds either all of them or
            // none.
            guards_.clear();
            return code;
        }
    }
    return 0;
}

const UserEntryIndex* UserDictionaryReadLocks::indexOf(size_t slot,
                                                       const UserDictionaryFile& dictionary) {
    // Without the locks the entries may change under an index, so none is built or cached.
    if (slot == 0 || guards_.empty()) return nullptr;  // unlocked: the entries may change
    try {
        if (indexes_.size() < slot) indexes_.resize(slot);
        std::unique_ptr<UserEntryIndex>& index = indexes_[slot - 1];
        if (!index) {
            auto built = std::make_unique<UserEntryIndex>();
            // A failed build is not cached, so the next call for this slot tries again; meanwhile
            // the lookup compares every entry.
            if (dictionary.indexEntries(built.get()) != 0) return nullptr;
            index = std::move(built);
        }
        return index.get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t lookupUserDictionaryWords(Lng2Handle& handle, const char* text, UserWordSink sink,
                                  void* context, UserDictionaryReadLocks& locks) {
    if (text == nullptr) return 0;
    if (const int32_t code = locks.acquire(handle); code != 0) return code;
    const size_t length = std::strlen(text);
    for (size_t n = 1; n <= handle.userDictionaries.size(); ++n) {
        UserDictionaryRef dictionary = handle.userDictionaries.slot(n);
        if (!dictionary) continue;
        uint8_t* slots = nullptr;
        size_t size = 0;
        const int32_t code =
            dictionary->lookup(text, length, &slots, &size, locks.indexOf(n, *dictionary));
        // Owned before the code is checked, so a returned block is freed on both paths.
        std::unique_ptr<uint8_t, HeapBlockFree> owned(slots);
        if (code != 0) return code;
        // A sink's stop ends the search with success, not an error.
        if (!offerSlots(slots, size, sink, context)) return 0;
    }
    return 0;
}

}  // namespace kvxlang
