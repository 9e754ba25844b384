#include "kvxapi/linguistic/divided_text.h"

#include <cstring>

#include "kvxapi/framework/text_conversion.h"
#include "kvxlang/kvxlang.h"
#include "platform/engine_text.h"

namespace kvx::api {

static_assert(sizeof(KVX_DIVTEXTA) == sizeof(Lng2DivText), "node layouts must match");
static_assert(sizeof(KVX_DIVTEXTW) == sizeof(Lng2DivTextW), "node layouts must match");

void DividedTextAFree::operator()(KVX_DIVTEXTA* list) const {
    LNG2_freeDivTextA(reinterpret_cast<Lng2DivText*>(list));
}

void DividedTextWFree::operator()(KVX_DIVTEXTW* list) const {
    LNG2_freeDivTextW(reinterpret_cast<Lng2DivTextW*>(list));
}

bool copyDividedTextToWide(const KVX_DIVTEXTA* list, DividedTextW* copy, const WideSource* source) {
    copy->reset();
    DividedTextW head;
    KVX_DIVTEXTW* tail = nullptr;
    size_t offset = 0;  // bytes of the source's Shift_JIS that the pieces so far have covered
    for (const KVX_DIVTEXTA* node = list; node != nullptr; node = node->next) {
        ProcessHeapPtr<WCHAR> text;
        size_t bytes = node->text != nullptr ? std::strlen(node->text) : 0;
        size_t from = 0, to = 0;
        if (bytes > 0 && source != nullptr && source->text != nullptr &&
            platform::locateEnginePiece(*source->narrow, *source->origins, node->text, &offset,
                                        &from, &to)) {
            text = allocateOnProcessHeap<WCHAR>(to - from + 1);
            if (!text) return false;
            std::memcpy(text.get(), source->text + from, (to - from) * sizeof(WCHAR));
            text.get()[to - from] = 0;
        } else if (bytes > 0) {
            text = multiByteToWide(node->text, bytes);
            if (!text) return false;
            platform::restoreEngineSigns(text.get(), wideLength(text.get()));
        }
        ProcessHeapPtr<KVX_DIVTEXTW> wide = allocateOnProcessHeap<KVX_DIVTEXTW>(1);
        if (!wide) return false;  // head's destructor releases the texts converted so far
        wide->text = reinterpret_cast<KVX_WCHAR*>(text.release());
        wide->kind = node->kind;
        KVX_DIVTEXTW* added = wide.release();
        if (tail == nullptr) {
            head.reset(added);
        } else {
            tail->next = added;
        }
        tail = added;
    }
    *copy = std::move(head);
    return true;
}

}  // namespace kvx::api
