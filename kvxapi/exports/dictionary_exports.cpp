// User dictionaries, words and the lexicon. The A forms go to the linguistic component; the W
// forms convert their arguments to Shift_JIS, call the same operation and convert the lists
// they get back.
#include <cstring>
#include <string>
#include <vector>

#include "kvxapi/exports/export_frame.h"
#include "kvxapi/framework/heap_block.h"
#include "kvxapi/framework/text_conversion.h"
#include "kvxapi/linguistic/word_list.h"

using namespace kvx::api;

namespace {

KvxLinguistic& linguisticOf(KVX_HANDLE handle) {
    return KvxEngine::fromHandle(handle)->linguistic();
}

// Values 1..15 name a user dictionary the engine holds; larger ones are paths.
bool isSlotNumber(const void* value) {
    const auto number = reinterpret_cast<uintptr_t>(value);
    return number >= 1 && number <= KVX_USERDIC_MAX;
}

// A word or dictionary argument of a W export in Shift_JIS.
class NarrowWord {
  public:
    // Converts the dictionary selector (a slot number passes unchanged) and the word. A
    // string that is empty or has no exact Shift_JIS form becomes null, so that the library
    // judges the word as given rather than a substitute. 0 or KVXERR_INVALPARAM (a dictionary
    // path without a Shift_JIS form), KVXERR_NOMEM.
    uint32_t convert(const KVX_WCHAR* dictionary, const KVX_WORDW* word) {
        if (isSlotNumber(dictionary)) {
            dictionary_ = reinterpret_cast<const char*>(dictionary);
        } else if (dictionary != nullptr) {
            const uint32_t code = widePathToMultiByte(asWide(dictionary), &path_);
            if (code != 0) return code;
            dictionary_ = path_.get();  // null when empty
        }
        if (word != nullptr) {
            uint32_t code = convertText(word->surface, &surface_);
            if (code == 0) code = convertText(word->reading, &reading_);
            if (code != 0) return code;
            word_.surface = surface_.get();
            word_.reading = reading_.get();
            word_.wordClass = word->wordClass;
        }
        return 0;
    }
    const char* dictionary() const { return dictionary_; }
    const KVX_WORDA* word(const KVX_WORDW* wide) const {
        return wide != nullptr ? &word_ : nullptr;
    }

  private:
    static const WCHAR* asWide(const KVX_WCHAR* text) {
        return reinterpret_cast<const WCHAR*>(text);
    }
    static uint32_t convertText(const KVX_WCHAR* text, ProcessHeapPtr<char>* out) {
        const uint32_t code = widePathToMultiByte(asWide(text), out);
        if (code == KVXERR_INVALPARAM) out->reset();  // no exact form: passed on as null
        return code == KVXERR_NOMEM ? code : 0;
    }

    ProcessHeapPtr<char> path_;
    ProcessHeapPtr<char> surface_;
    ProcessHeapPtr<char> reading_;
    const char* dictionary_ = nullptr;
    KVX_WORDA word_ = {};
};

// Runs a search of the A form and hands out its list converted.
template <class Search>
uint32_t findWide(KVX_WORDLISTW** list, int32_t* count, Search search) {
    if (list == nullptr || count == nullptr) return failWith(KVXERR_INVALPARAM);
    *list = nullptr;
    *count = 0;
    KVX_WORDLISTA* narrow = nullptr;
    int32_t found = 0;
    if (!search(&narrow, &found)) return statusOf(false);
    KVX_WORDLISTW* wide = nullptr;
    const bool converted = wideWordList(narrow, &wide);
    freeWordListA(narrow);
    if (!converted) return failWith(KVXERR_NOMEM);
    *list = wide;
    *count = found;
    return 0;
}

uint32_t changeUserDictionariesW(KVX_HANDLE handle, uint32_t count, const KVX_WCHAR** paths,
                                 int32_t* status) {
    if (count > KVX_USERDIC_MAX) return failWith(KVXERR_INVALPARAM);
    std::vector<ProcessHeapPtr<char>> converted(count);
    std::vector<const char*> narrow(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        if (paths[i] == nullptr) continue;  // refused by the A form
        const uint32_t code =
            widePathToMultiByte(reinterpret_cast<const WCHAR*>(paths[i]), &converted[i]);
        if (code != 0) return failWith(code);
        narrow[i] = converted[i] ? converted[i].get() : "";
    }
    return statusOf(linguisticOf(handle).changeUserDic(count, narrow.data(), status));
}

}  // namespace

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_changeUserLngDicA(KVX_HANDLE handle, uint32_t count,
                                                 const char** paths, int32_t* status) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(linguisticOf(handle).changeUserDic(count, paths, status));
    });
}

KVX_API uint32_t KVX_CDECL KVX_changeUserLngDicW(KVX_HANDLE handle, uint32_t count,
                                                 const KVX_WCHAR** paths, int32_t* status) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (paths == nullptr) return failWith(KVXERR_INVALPARAM);
        return changeUserDictionariesW(handle, count, paths, status);
    });
}

KVX_API uint32_t KVX_CDECL KVX_registWordA(KVX_HANDLE handle, const char* dictionary,
                                           const KVX_WORDA* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(linguisticOf(handle).registWord(dictionary, word));
    });
}

KVX_API uint32_t KVX_CDECL KVX_registWordW(KVX_HANDLE handle, const KVX_WCHAR* dictionary,
                                           const KVX_WORDW* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        NarrowWord narrow;
        const uint32_t code = narrow.convert(dictionary, word);
        if (code != 0) return failWith(code);
        return statusOf(linguisticOf(handle).registWord(narrow.dictionary(), narrow.word(word)));
    });
}

KVX_API uint32_t KVX_CDECL KVX_eraseWordA(KVX_HANDLE handle, const char* dictionary,
                                          const KVX_WORDA* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(linguisticOf(handle).eraseWord(dictionary, word));
    });
}

KVX_API uint32_t KVX_CDECL KVX_eraseWordW(KVX_HANDLE handle, const KVX_WCHAR* dictionary,
                                          const KVX_WORDW* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        NarrowWord narrow;
        const uint32_t code = narrow.convert(dictionary, word);
        if (code != 0) return failWith(code);
        return statusOf(linguisticOf(handle).eraseWord(narrow.dictionary(), narrow.word(word)));
    });
}

KVX_API uint32_t KVX_CDECL KVX_findWordA(KVX_HANDLE handle, const char* dictionary,
                                         const KVX_WORDA* word, KVX_WORDLISTA** list,
                                         int32_t* count) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(linguisticOf(handle).findWord(dictionary, word, list, count));
    });
}

KVX_API uint32_t KVX_CDECL KVX_findWordW(KVX_HANDLE handle, const KVX_WCHAR* dictionary,
                                         const KVX_WORDW* word, KVX_WORDLISTW** list,
                                         int32_t* count) {
    return guarded([&]() -> uint32_t {
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        NarrowWord narrow;
        const uint32_t code = narrow.convert(dictionary, word);
        if (code != 0) return failWith(code);
        return findWide(list, count, [&](KVX_WORDLISTA** found, int32_t* n) {
            return linguisticOf(handle).findWord(narrow.dictionary(), narrow.word(word), found, n);
        });
    });
}

KVX_API void KVX_CDECL KVX_freeWordListA(KVX_WORDLISTA* list) {
    guardedVoid([&] { freeWordListA(list); });
}

KVX_API void KVX_CDECL KVX_freeWordListW(KVX_WORDLISTW* list) {
    guardedVoid([&] { freeWordListW(list); });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconAddA(KVX_HANDLE handle, const KVX_WORDA* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(linguisticOf(handle).lexiconAdd(word));
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconAddW(KVX_HANDLE handle, const KVX_WORDW* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        NarrowWord narrow;
        const uint32_t code = narrow.convert(nullptr, word);
        if (code != 0) return failWith(code);
        return statusOf(linguisticOf(handle).lexiconAdd(narrow.word(word)));
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconDelA(KVX_HANDLE handle, const KVX_WORDA* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(linguisticOf(handle).lexiconDel(word));
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconDelW(KVX_HANDLE handle, const KVX_WORDW* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        NarrowWord narrow;
        const uint32_t code = narrow.convert(nullptr, word);
        if (code != 0) return failWith(code);
        return statusOf(linguisticOf(handle).lexiconDel(narrow.word(word)));
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconFindA(KVX_HANDLE handle, const KVX_WORDA* word,
                                            KVX_WORDLISTA** list, int32_t* count) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(linguisticOf(handle).lexiconFind(word, list, count));
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconFindW(KVX_HANDLE handle, const KVX_WORDW* word,
                                            KVX_WORDLISTW** list, int32_t* count) {
    return guarded([&]() -> uint32_t {
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        NarrowWord narrow;
        const uint32_t code = narrow.convert(nullptr, word);
        if (code != 0) return failWith(code);
        return findWide(list, count, [&](KVX_WORDLISTA** found, int32_t* n) {
            return linguisticOf(handle).lexiconFind(narrow.word(word), found, n);
        });
    });
}

KVX_API void KVX_CDECL KVX_LexiconFreeA(KVX_WORDLISTA* list) {
    guardedVoid([&] { freeWordListA(list); });
}

KVX_API void KVX_CDECL KVX_LexiconFreeW(KVX_WORDLISTW* list) {
    guardedVoid([&] { freeWordListW(list); });
}

}  // extern "C"
