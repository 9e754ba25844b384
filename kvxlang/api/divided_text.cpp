#include "kvxlang/api/divided_text.h"

#include "kvxlang/api/process_heap.h"

namespace kvxlang {

void DividedTextCollector::append(const char* text, size_t length, uint32_t kind) {
    if (text == nullptr || length == 0) return;
    pieces_.push_back(Piece{pending_ + std::string(text, length), kind});
    pending_.clear();
}

void DividedTextCollector::trailing(const char* text, size_t length) {
    if (text == nullptr || length == 0) return;
    if (pieces_.empty()) {
        pending_.append(text, length);
    } else {
        pieces_.back().text.append(text, length);
    }
}

bool DividedTextCollector::copyToList(Lng2DivText** list) const {
    *list = nullptr;
    Lng2DivText* head = nullptr;
    Lng2DivText** tail = &head;
    auto add = [&](const std::string& text, uint32_t kind) {
        auto* node = static_cast<Lng2DivText*>(processHeapAlloc(sizeof(Lng2DivText)));
        char* copy = node != nullptr ? processHeapCopy(text.data(), text.size()) : nullptr;
        if (copy == nullptr) {
            processHeapFree(node);
            return false;
        }
        node->text = copy;
        node->kind = kind;
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
        return true;
    };
    bool ok = true;
    for (const Piece& piece : pieces_) {
        ok = add(piece.text, piece.kind);
        if (!ok) break;
    }
    if (ok && pieces_.empty() && !pending_.empty()) ok = add(pending_, 0);
    if (!ok) {
        freeDividedTextList(head);
        return false;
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
