// The words of user dictionaries and of the lexicon that can begin at a place of the text, as
// the lattice asks for them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxlang/dict/dictionary_lock.h"
#include "kvxlang/dict/user_entry_index.h"
#include "kvxlang/dict/word_record.h"

struct Lng2Handle;

namespace kvxlang {

class UserDictionaryFile;

// Receives one word (record kind 3, text valid only during the call); false stops the search.
using UserWordSink = bool (*)(void* context, const WordRecord& record);

// Calls `sink` for every lexicon word whose surface begins `text` (Shift_JIS, NUL-terminated, at
// most 254 characters). Returns 0 or a negative LNG2RET_ code.
int32_t lookupLexiconWords(Lng2Handle& handle, const char* text, UserWordSink sink, void* context);

// The shared locks of a handle's user dictionaries, taken once and held while
// one unit's lattice is built. Taking a cross-process lock costs far more than looking a place
// of the text up, and a unit is short, so a word change waits for one unit at most. While the
// locks are held no word changes, so each dictionary's entries are indexed once per hold.
class UserDictionaryReadLocks {
  public:
    // Takes every lock not yet held; 0 or the code the lookup must fail with.
    int32_t acquire(Lng2Handle& handle);
    void release() {
        guards_.clear();
        indexes_.clear();
    }
    // The index of the dictionary in slot n (1-based), built on first use under these locks;
    // null when it cannot be built (the lookup then compares every entry).
    const UserEntryIndex* indexOf(size_t slot, const UserDictionaryFile& dictionary);

  private:
    std::vector<std::unique_ptr<DictionaryLockGuard>> guards_;
    std::vector<std::unique_ptr<UserEntryIndex>> indexes_;  // by slot - 1
};

// Calls `sink` for every entry of the handle's user dictionaries, in slot order, whose surface
// begins `text`, under the shared locks that `locks` takes on the first lookup and holds until
// released. Returns 0 or a negative LNG2RET_ code.
int32_t lookupUserDictionaryWords(Lng2Handle& handle, const char* text, UserWordSink sink,
                                  void* context, UserDictionaryReadLocks& locks);

}  // namespace kvxlang
