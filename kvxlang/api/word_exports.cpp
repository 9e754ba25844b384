// User dictionary words, lexicon words and the pre-check of word strings.
#include <string>

#include "kvxlang/api/export_guard.h"
#include "kvxlang/api/handle.h"
#include "kvxlang/api/wide_text.h"
#include "kvxlang/dict/dictionary_lock.h"
#include "kvxlang/dict/string_check.h"

using namespace kvxlang;

namespace {

enum class WordOperation { kAppend, kDelete, kSearch };

// The dictionary a word record names: slot n of the handle's current user dictionaries, or a
// path opened for this call alone.
int32_t resolveDictionary(Lng2Handle& handle, const char* member, bool createWhenMissing,
                          UserDictionaryRef* out) {
    if (member == nullptr) return LNG2RET_INVALPARAM;
    if (isSlotNumber(member)) {
        // The slots change under the handle's lock; take a reference under it so that a
        // concurrent change of the user dictionaries cannot release this one mid-call.
        HandleLockGuard guard(handle.lock);
        *out = handle.userDictionaries.slot(reinterpret_cast<uintptr_t>(member));
        return *out ? 0 : LNG2RET_OPENFILE;
    }
    return handle.dictionaryManager.openUser(member, out, createWhenMissing);
}

// The operation runs under the dictionary's exclusive cross-process lock, named after its
// full path so that every spelling of one file meets the same lock. A lock that cannot be
// had fails the operation rather than letting it run unguarded.
int32_t runWordOperation(UserDictionaryFile& dictionary, WordOperation operation,
                         Lng2WordRecord& word) {
    DictionaryLockGuard lock(DictionaryLock::kExclusive, dictionary.fullPath());
    if (lock.code() != 0) return lock.code();
    switch (operation) {
        case WordOperation::kAppend:
            return dictionary.appendWord(word);
        case WordOperation::kDelete:
            return dictionary.deleteWord(word);
        case WordOperation::kSearch:
            return dictionary.searchWords(word);
    }
    return LNG2RET_INVALPARAM;
}

int32_t userWord(Lng2Handle& handle, Lng2WordRecord& word, WordOperation operation) {
    UserDictionaryRef dictionary;
    const int32_t code = resolveDictionary(handle, word.dictionary,
                                           operation == WordOperation::kAppend, &dictionary);
    if (code != 0) return code;
    return runWordOperation(*dictionary, operation, word);
}

// The lexicon belongs to the handle and is changed under its lock (and its own).
int32_t lexiconWord(Lng2Handle& handle, Lng2LexiconRecord& word, WordOperation operation) {
    HandleLockGuard guard(handle.lock);
    switch (operation) {
        case WordOperation::kAppend:
            return handle.lexicon.add(word.surface, word.reading, word.wordClass);
        case WordOperation::kDelete:
            return handle.lexicon.remove(word.surface, word.reading, word.wordClass);
        case WordOperation::kSearch: {
            Lng2SearchHit* hits = nullptr;
            uint32_t count = 0;
            const int32_t code =
                handle.lexicon.search(word.surface, word.reading, word.wordClass, &hits, &count);
            word.hits = hits;
            word.hitCount = count;
            return code;
        }
    }
    return LNG2RET_INVALPARAM;
}

int32_t userWordA(LNG2_HANDLE handle, Lng2WordRecord* word, WordOperation operation) {
    if (handle == nullptr) return LNG2RET_INIT;
    if (word == nullptr) return LNG2RET_INVALPARAM;
    return guardedCall([&] { return userWord(*handle, *word, operation); });
}

// The W record differs only in its first member, a UTF-16 path or a slot number.
int32_t userWordW(LNG2_HANDLE handle, Lng2WordRecordW* word, WordOperation operation) {
    if (word == nullptr) return LNG2RET_INVALPARAM;
    if (handle == nullptr) return LNG2RET_INIT;
    return guardedCall([&] {
        std::string path;
        Lng2WordRecord narrow{};
        if (isSlotNumber(word->dictionary)) {
            narrow.dictionary = reinterpret_cast<const char*>(word->dictionary);
        } else {
            if (!toShiftJis(word->dictionary, &path)) return LNG2RET_NOMEM;
            narrow.dictionary = path.empty() ? nullptr : path.c_str();
        }
        narrow.surface = word->surface;
        narrow.reading = word->reading;
        narrow.wordClass = word->wordClass;
        narrow.reserved = word->reserved;
        const int32_t code = userWord(*handle, narrow, operation);
        if (operation == WordOperation::kSearch) {
            word->hitCount = narrow.hitCount;
            word->hits = narrow.hits;
        }
        return code;
    });
}

int32_t lexiconWordA(LNG2_HANDLE handle, Lng2LexiconRecord* word, WordOperation operation) {
    if (handle == nullptr || word == nullptr) return LNG2RET_INVALPARAM;
    return guardedCall([&] { return lexiconWord(*handle, *word, operation); });
}

// The lexicon does not look at the first member, so the W form has nothing to convert.
int32_t lexiconWordW(LNG2_HANDLE handle, Lng2LexiconRecordW* word, WordOperation operation) {
    if (word == nullptr || handle == nullptr) return LNG2RET_INVALPARAM;
    return guardedCall([&] {
        Lng2LexiconRecord narrow{};
        narrow.surface = word->surface;
        narrow.reading = word->reading;
        narrow.wordClass = word->wordClass;
        narrow.reserved = word->reserved;
        const int32_t code = lexiconWord(*handle, narrow, operation);
        if (operation == WordOperation::kSearch) {
            word->hitCount = narrow.hitCount;
            word->hits = narrow.hits;
        }
        return code;
    });
}

}  // namespace

extern "C" {

LNG2_API int32_t LNG2_appendWordA(LNG2_HANDLE handle, Lng2WordRecord* word) {
    return userWordA(handle, word, WordOperation::kAppend);
}
LNG2_API int32_t LNG2_deleteWordA(LNG2_HANDLE handle, Lng2WordRecord* word) {
    return userWordA(handle, word, WordOperation::kDelete);
}
LNG2_API int32_t LNG2_searchWordA(LNG2_HANDLE handle, Lng2WordRecord* word) {
    return userWordA(handle, word, WordOperation::kSearch);
}
LNG2_API int32_t LNG2_appendWordW(LNG2_HANDLE handle, Lng2WordRecordW* word) {
    return userWordW(handle, word, WordOperation::kAppend);
}
LNG2_API int32_t LNG2_deleteWordW(LNG2_HANDLE handle, Lng2WordRecordW* word) {
    return userWordW(handle, word, WordOperation::kDelete);
}
LNG2_API int32_t LNG2_searchWordW(LNG2_HANDLE handle, Lng2WordRecordW* word) {
    return userWordW(handle, word, WordOperation::kSearch);
}

LNG2_API int32_t LNG2_appendLexiconWordA(LNG2_HANDLE handle, Lng2LexiconRecord* word) {
    return lexiconWordA(handle, word, WordOperation::kAppend);
}
LNG2_API int32_t LNG2_deleteLexiconWordA(LNG2_HANDLE handle, Lng2LexiconRecord* word) {
    return lexiconWordA(handle, word, WordOperation::kDelete);
}
LNG2_API int32_t LNG2_searchLexiconWordA(LNG2_HANDLE handle, Lng2LexiconRecord* word) {
    return lexiconWordA(handle, word, WordOperation::kSearch);
}
LNG2_API int32_t LNG2_appendLexiconWordW(LNG2_HANDLE handle, Lng2LexiconRecordW* word) {
    return lexiconWordW(handle, word, WordOperation::kAppend);
}
LNG2_API int32_t LNG2_deleteLexiconWordW(LNG2_HANDLE handle, Lng2LexiconRecordW* word) {
    return lexiconWordW(handle, word, WordOperation::kDelete);
}
LNG2_API int32_t LNG2_searchLexiconWordW(LNG2_HANDLE handle, Lng2LexiconRecordW* word) {
    return lexiconWordW(handle, word, WordOperation::kSearch);
}

LNG2_API int32_t LNG2_checkStringParam(const char* text, int32_t kind, uint32_t* count) {
    return guardedCall([&] { return checkStringParam(text, kind, count); });
}

}  // extern "C"
