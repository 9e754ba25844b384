#include "kvxlang/api/divided_text.h"

#include "kvxlang/api/process_heap.h"

namespace kvxlang {

void DividedTextCollector::append(const char* text, size_t length, uint32_t kind) {
    if (text == nullptr || length == 0) return;
    pieces_.push_back(Piece{std::string(text, length), kind});
}

bool DividedTextCollector::copyToList(Lng2DivText** list) const {
    *list = nullptr;
    Lng2DivText* head = nullptr;
    Lng2DivText** tail = &head;
    for (const Piece& piece : pieces_) {
        auto* node = static_cast<Lng2DivText*>(processHeapAlloc(sizeof(Lng2DivText)));
        char* text =
            node != nullptr ? processHeapCopy(piece.text.data(), piece.text.size()) : nullptr;
        if (text == nullptr) {
            processHeapFree(node);
            freeDividedTextList(head);
            return false;
        }
        node->text = text;
        node->kind = piece.kind;
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
    *list = head;
    return true;
}

void freeDividedTextList(Lng2DivText* list) {
    while (list != nullptr) {
        Lng2DivText* next = list->next;
        processHeapFree(list->text);
        processHeapFree(list);
        list = next;
    }
}

}  // namespace kvxlang
