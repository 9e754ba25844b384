#include "kvxapi/linguistic/word_list.h"

#include <cstring>

#include "kvxapi/framework/heap_block.h"
#include "kvxapi/framework/text_conversion.h"

namespace kvx::api {
namespace {

// A heap copy of a fixed text field, which may lack its terminator.
char* copyField(const char* field, size_t size) {
    size_t length = strnlen(field, size);
    ProcessHeapPtr<char> copy = allocateOnProcessHeap<char>(length + 1);
    if (copy) std::memcpy(copy.get(), field, length);
    return copy.release();
}

}  // namespace

void freeWordListA(KVX_WORDLISTA* list) {
    while (list != nullptr) {
        ProcessHeapPtr<KVX_WORDLISTA> node(list);
        list = node->next;
        ProcessHeapPtr<char> surface(node->surface);
        ProcessHeapPtr<char> reading(node->reading);
    }
}

void freeWordListW(KVX_WORDLISTW* list) {
    while (list != nullptr) {
        ProcessHeapPtr<KVX_WORDLISTW> node(list);
        list = node->next;
        ProcessHeapPtr<KVX_WCHAR> surface(node->surface);
        ProcessHeapPtr<KVX_WCHAR> reading(node->reading);
    }
}

bool wideWordList(const KVX_WORDLISTA* list, KVX_WORDLISTW** wide) {
    *wide = nullptr;
    KVX_WORDLISTW* head = nullptr;
    KVX_WORDLISTW** tail = &head;
    // A string converts to null only when it is empty or memory ran out; the second fails.
    auto convert = [](const char* text, KVX_WCHAR** out) {
        *out = nullptr;
        if (text == nullptr || text[0] == '\0') return true;
        ProcessHeapPtr<WCHAR> converted = multiByteToWide(text, std::strlen(text));
        *out = reinterpret_cast<KVX_WCHAR*>(converted.release());
        return *out != nullptr;
    };
    for (const KVX_WORDLISTA* from = list; from != nullptr; from = from->next) {
        ProcessHeapPtr<KVX_WORDLISTW> node = allocateOnProcessHeap<KVX_WORDLISTW>(1);
        const bool ok = node && convert(from->surface, &node->surface) &&
                        convert(from->reading, &node->reading);
        if (!ok) {
            freeWordListW(node.release());
            freeWordListW(head);
            return false;
        }
        node->wordClass = from->wordClass;
        *tail = node.release();
        tail = &(*tail)->next;
    }
    *wide = head;
    return true;
}

bool buildWordList(const Lng2SearchHit* hits, uint32_t count, KVX_WORDLISTA** list) {
    *list = nullptr;
    if (count > 0 && hits == nullptr) return false;
    KVX_WORDLISTA* head = nullptr;
    KVX_WORDLISTA** tail = &head;
    for (uint32_t i = 0; i < count; ++i) {
        ProcessHeapPtr<KVX_WORDLISTA> node = allocateOnProcessHeap<KVX_WORDLISTA>(1);
        if (node) {
            node->surface = copyField(hits[i].surface, sizeof hits[i].surface);
            node->reading = copyField(hits[i].reading, sizeof hits[i].reading);
        }
        if (!node || node->surface == nullptr || node->reading == nullptr) {
            freeWordListA(node.release());
            freeWordListA(head);
            return false;
        }
        uint16_t wordClass = hits[i].wordClass;
        node->wordClass = wordClass <= KVX_WORDCLASS_MAX ? wordClass : KVX_WORDCLASS_OTHER;
        *tail = node.release();
        tail = &(*tail)->next;
    }
    *list = head;
    return true;
}

}  // namespace kvx::api
