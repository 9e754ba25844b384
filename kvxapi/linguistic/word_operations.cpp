// KvxLinguistic's user dictionary and lexicon operations: one library call each, under the
// component's lock.
#include <new>
#include <string>
#include <vector>

#include "kvxapi/engine/linguistic.h"
#include "kvxapi/engine/status_mapping.h"
#include "kvxapi/linguistic/word_list.h"

namespace kvx::api {
namespace {

bool validWordClass(int32_t wordClass) {
    return wordClass >= 0 && wordClass <= KVX_WORDCLASS_MAX;
}

// Values 1..15 name open dictionaries in word records; as a path they would be dereferenced.
bool isSlotNumber(const char* value) {
    uintptr_t number = reinterpret_cast<uintptr_t>(value);
    return number >= 1 && number <= KVX_USERDIC_MAX;
}

}  // namespace

bool KvxLinguistic::changeUserDic(uint32_t count, const char* const* paths, int32_t* statusOut) {
    if (!lock()) return false;
    bool ok = changeUserDicLocked(count, paths, statusOut);
    unlock();
    return ok;
}

bool KvxLinguistic::changeUserDicLocked(uint32_t count, const char* const* paths,
                                        int32_t* statusOut) {
    if ((state_ & kDictionaries) == 0 || handle_ == nullptr) return fail(KVXERR_INVALHANDLE);
    if (count > KVX_USERDIC_MAX || (count > 0 && paths == nullptr) || statusOut == nullptr) {
        return fail(KVXERR_INVALPARAM);
    }
    if (library_ == nullptr || library_->changeUserDic == nullptr) {
        return fail(KVXERR_INVALHANDLE);
    }
    Lng2DictionarySet set = {};
    std::vector<std::string> copies;
    try {
        for (uint32_t i = 0; i < count; ++i) {
            if (paths[i] == nullptr || isSlotNumber(paths[i])) return fail(KVXERR_INVALPARAM);
            copies.emplace_back(paths[i]);
            set.userPath[i] = paths[i];
        }
    } catch (const std::bad_alloc&) {
        return fail(KVXERR_NOMEM);
    }
    int32_t result = library_->changeUserDic(handle_, &set);
    if (result != 0) return fail(mapLinguisticStatus(result));
    *statusOut = set.failed;
    // The paths kept match the library's packed slots: those that opened, in order (empty
    // members take no slot).
    std::vector<std::string> kept;
    for (uint32_t i = 0; i < count; ++i) {
        if (!copies[i].empty() && (set.failed & (1u << (i + 1))) == 0) {
            kept.push_back(std::move(copies[i]));
        }
    }
    userPaths_ = std::move(kept);
    return true;
}

bool KvxLinguistic::wordCall(WordCall call, bool needsDictionaries, const char* dictionary,
                             const KVX_WORDA* word, KVX_WORDLISTA** list, int32_t* count) {
    if (!lock()) return false;
    uint32_t error = 0;
    bool search = list != nullptr || count != nullptr;
    if (needsDictionaries && ((state_ & kDictionaries) == 0 || handle_ == nullptr)) {
        error = KVXERR_INVALHANDLE;
    } else if ((needsDictionaries && dictionary == nullptr) || word == nullptr ||
               (search && (list == nullptr || count == nullptr))) {
        error = KVXERR_INVALPARAM;
    } else if (!validWordClass(word->wordClass)) {
        error = KVXERR_KIND;
    } else if (call == nullptr || library_->freeMem == nullptr) {
        error = KVXERR_INVALHANDLE;
    } else {
        Lng2WordRecord record = {
            dictionary, word->surface, word->reading, static_cast<uint16_t>(word->wordClass), 0,
            0,          nullptr};
        int32_t result = call(handle_, &record);
        const auto* hits = static_cast<const Lng2SearchHit*>(record.hits);
        if (result != 0) {
            error = mapLinguisticStatus(result);
        } else if (search) {
            KVX_WORDLISTA* built = nullptr;
            if (!buildWordList(hits, record.hitCount, &built) ||
                record.hitCount > static_cast<uint32_t>(INT32_MAX)) {
                freeWordListA(built);
                error = KVXERR_NOMEM;
            } else {
                *list = built;
                *count = static_cast<int32_t>(record.hitCount);
            }
        }
        library_->freeMem(record.hits);
    }
    unlock();
    return error == 0 || fail(error);
}

bool KvxLinguistic::registWord(const char* dictionary, const KVX_WORDA* word) {
    return wordCall(library_ != nullptr ? library_->appendWord : nullptr, true, dictionary, word,
                    nullptr, nullptr);
}

bool KvxLinguistic::eraseWord(const char* dictionary, const KVX_WORDA* word) {
    return wordCall(library_ != nullptr ? library_->deleteWord : nullptr, true, dictionary, word,
                    nullptr, nullptr);
}

bool KvxLinguistic::findWord(const char* dictionary, const KVX_WORDA* word, KVX_WORDLISTA** list,
                             int32_t* count) {
    if (list == nullptr || count == nullptr) return fail(KVXERR_INVALPARAM);
    *list = nullptr;
    *count = 0;
    return wordCall(library_ != nullptr ? library_->searchWord : nullptr, true, dictionary, word,
                    list, count);
}

bool KvxLinguistic::lexiconAdd(const KVX_WORDA* word) {
    return wordCall(library_ != nullptr ? library_->appendLexiconWord : nullptr, false, nullptr,
                    word, nullptr, nullptr);
}

bool KvxLinguistic::lexiconDel(const KVX_WORDA* word) {
    return wordCall(library_ != nullptr ? library_->deleteLexiconWord : nullptr, false, nullptr,
                    word, nullptr, nullptr);
}

bool KvxLinguistic::lexiconFind(const KVX_WORDA* word, KVX_WORDLISTA** list, int32_t* count) {
    if (list == nullptr || count == nullptr) return fail(KVXERR_INVALPARAM);
    *list = nullptr;
    *count = 0;
    return wordCall(library_ != nullptr ? library_->searchLexiconWord : nullptr, false, nullptr,
                    word, list, count);
}

}  // namespace kvx::api
