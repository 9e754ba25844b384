#include "kvxapi/waveform/divided_text_copy.h"

#include "kvxapi/framework/heap_block.h"
#include "kvxapi/framework/text_conversion.h"

namespace kvx::api {

void DividedTextListFree::operator()(KVX_DIVTEXTA* list) const {
    while (list != nullptr) {
        KVX_DIVTEXTA* next = list->next;
        HeapFree(GetProcessHeap(), 0, list->text);
        HeapFree(GetProcessHeap(), 0, list);
        list = next;
    }
}

uint32_t copyDividedTextToMultiByte(const KVX_DIVTEXTW* list, DividedTextListPtr* copy) {
    DividedTextListPtr head;
    KVX_DIVTEXTA** tail = nullptr;
    for (const KVX_DIVTEXTW* node = list; node != nullptr; node = node->next) {
        ProcessHeapPtr<KVX_DIVTEXTA> added = allocateOnProcessHeap<KVX_DIVTEXTA>(1);
        if (!added) return KVXERR_NOMEM;
        ProcessHeapPtr<char> text = wideToMultiByte(node->text);
        if (!text) {
            // Nothing to convert, or the conversion failed: only an empty text may be empty.
            if (wideLength(node->text) != 0) return KVXERR_NOMEM;
            text = allocateOnProcessHeap<char>(1);
            if (!text) return KVXERR_NOMEM;
        }
        added->text = text.release();
        added->kind = node->kind;
        KVX_DIVTEXTA* appended = added.release();
        if (tail == nullptr) {
            head.reset(appended);
        } else {
            *tail = appended;
        }
        tail = &appended->next;
    }
    *copy = std::move(head);
    return 0;
}

}  // namespace kvx::api
