// User dictionaries, words and the lexicon.
#include "kvxapi/exports/export_frame.h"
#include "kvxapi/framework/heap_block.h"

using namespace kvx::api;

namespace {

bool validWordClass(int32_t wordClass) {
    return wordClass >= 0 && wordClass <= KVX_WORDCLASS_MAX;
}

uint32_t linguisticState(KVX_HANDLE handle) {
    return KvxEngine::fromHandle(handle)->linguistic().state();
}

// The word and dictionary operations of the linguistic component arrive with its dictionary
// front end; until then every call that passes its checks finds nothing to run on.
uint32_t changeUserDictionaries(KVX_HANDLE handle, uint32_t count, const void* paths,
                                int32_t* status) {
    if ((linguisticState(handle) & KvxLinguistic::kDictionaries) == 0) return notAvailable();
    if (count > KVX_USERDIC_MAX || (count > 0 && paths == nullptr) || status == nullptr) {
        return failWith(KVXERR_INVALPARAM);
    }
    return notAvailable();
}

uint32_t wordOperation(KVX_HANDLE handle, const void* dictionary, const void* word,
                       int32_t wordClass) {
    if ((linguisticState(handle) & KvxLinguistic::kDictionaries) == 0) return notAvailable();
    if (dictionary == nullptr || word == nullptr) return failWith(KVXERR_INVALPARAM);
    if (!validWordClass(wordClass)) return failWith(KVXERR_KIND);
    return notAvailable();
}

uint32_t findWord(KVX_HANDLE handle, const void* word, int32_t wordClass, const void* list,
                  const int32_t* count) {
    if ((linguisticState(handle) & KvxLinguistic::kDictionaries) == 0) return notAvailable();
    if (word == nullptr || list == nullptr || count == nullptr) return failWith(KVXERR_INVALPARAM);
    if (!validWordClass(wordClass)) return failWith(KVXERR_KIND);
    return notAvailable();
}

// The lexicon needs no user dictionary, only the linguistic handle.
uint32_t lexiconOperation(KVX_HANDLE /*handle*/, const void* word, int32_t wordClass, bool search,
                          const void* list, const int32_t* count) {
    if (word == nullptr || (search && (list == nullptr || count == nullptr))) {
        return failWith(KVXERR_INVALPARAM);
    }
    if (!validWordClass(wordClass)) return failWith(KVXERR_KIND);
    return notAvailable();
}

template <class Word>
int32_t classOf(const Word* word) {
    return word != nullptr ? word->wordClass : 0;
}

template <class Node>
void freeWordList(Node* list) {
    while (list != nullptr) {
        ProcessHeapPtr<Node> node(list);
        list = node->next;
        ProcessHeapPtr<void> surface(node->surface);
        ProcessHeapPtr<void> reading(node->reading);
    }
}

}  // namespace

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_changeUserLngDicA(KVX_HANDLE handle, uint32_t count,
                                                 const char** paths, int32_t* status) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return changeUserDictionaries(handle, count, paths, status);
    });
}

KVX_API uint32_t KVX_CDECL KVX_changeUserLngDicW(KVX_HANDLE handle, uint32_t count,
                                                 const KVX_WCHAR** paths, int32_t* status) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (paths == nullptr) return failWith(KVXERR_INVALPARAM);
        return changeUserDictionaries(handle, count, paths, status);
    });
}

KVX_API uint32_t KVX_CDECL KVX_registWordA(KVX_HANDLE handle, const char* dictionary,
                                           const KVX_WORDA* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return wordOperation(handle, dictionary, word, classOf(word));
    });
}

KVX_API uint32_t KVX_CDECL KVX_registWordW(KVX_HANDLE handle, const KVX_WCHAR* dictionary,
                                           const KVX_WORDW* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        return wordOperation(handle, dictionary, word, classOf(word));
    });
}

KVX_API uint32_t KVX_CDECL KVX_eraseWordA(KVX_HANDLE handle, const char* dictionary,
                                          const KVX_WORDA* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return wordOperation(handle, dictionary, word, classOf(word));
    });
}

KVX_API uint32_t KVX_CDECL KVX_eraseWordW(KVX_HANDLE handle, const KVX_WCHAR* dictionary,
                                          const KVX_WORDW* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        return wordOperation(handle, dictionary, word, classOf(word));
    });
}

KVX_API uint32_t KVX_CDECL KVX_findWordA(KVX_HANDLE handle, const char* /*dictionary*/,
                                         const KVX_WORDA* word, KVX_WORDLISTA** list,
                                         int32_t* count) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return findWord(handle, word, classOf(word), list, count);
    });
}

KVX_API uint32_t KVX_CDECL KVX_findWordW(KVX_HANDLE handle, const KVX_WCHAR* /*dictionary*/,
                                         const KVX_WORDW* word, KVX_WORDLISTW** list,
                                         int32_t* count) {
    return guarded([&]() -> uint32_t {
        if (word == nullptr) return failWith(KVXERR_INVALPARAM);
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return findWord(handle, word, classOf(word), list, count);
    });
}

KVX_API void KVX_CDECL KVX_freeWordListA(KVX_WORDLISTA* list) {
    guardedVoid([&] { freeWordList(list); });
}

KVX_API void KVX_CDECL KVX_freeWordListW(KVX_WORDLISTW* list) {
    guardedVoid([&] { freeWordList(list); });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconAddA(KVX_HANDLE handle, const KVX_WORDA* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return lexiconOperation(handle, word, classOf(word), false, nullptr, nullptr);
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconAddW(KVX_HANDLE handle, const KVX_WORDW* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return lexiconOperation(handle, word, classOf(word), false, nullptr, nullptr);
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconDelA(KVX_HANDLE handle, const KVX_WORDA* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return lexiconOperation(handle, word, classOf(word), false, nullptr, nullptr);
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconDelW(KVX_HANDLE handle, const KVX_WORDW* word) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return lexiconOperation(handle, word, classOf(word), false, nullptr, nullptr);
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconFindA(KVX_HANDLE handle, const KVX_WORDA* word,
                                            KVX_WORDLISTA** list, int32_t* count) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return lexiconOperation(handle, word, classOf(word), true, list, count);
    });
}

KVX_API uint32_t KVX_CDECL KVX_LexiconFindW(KVX_HANDLE handle, const KVX_WORDW* word,
                                            KVX_WORDLISTW** list, int32_t* count) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return lexiconOperation(handle, word, classOf(word), true, list, count);
    });
}

KVX_API void KVX_CDECL KVX_LexiconFreeA(KVX_WORDLISTA* list) {
    guardedVoid([&] { freeWordList(list); });
}

KVX_API void KVX_CDECL KVX_LexiconFreeW(KVX_WORDLISTW* list) {
    guardedVoid([&] { freeWordList(list); });
}

}  // extern "C"
