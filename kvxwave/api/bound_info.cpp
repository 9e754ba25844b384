#include "kvxwave/api/bound_info.h"

#include <cstring>

#include "platform/win32.h"

namespace kvx::wave::api {
namespace {

void* heapCopy(const void* data, size_t bytes) {
    void* block = HeapAlloc(GetProcessHeap(), 0, bytes > 0 ? bytes : 1);
    if (block != nullptr && bytes > 0) std::memcpy(block, data, bytes);
    return block;
}

// A heap array of the values, or null for none; false when the heap refuses.
bool heapArray(const std::vector<uint32_t>& values, uint32_t** out) {
    *out = nullptr;
    if (values.empty()) return true;
    *out = static_cast<uint32_t*>(heapCopy(values.data(), values.size() * sizeof(uint32_t)));
    return *out != nullptr;
}

}  // namespace

void BoundAccumulator::clear() {
    ready_ = false;
    wordMarks_.clear();
    sentenceMarks_.clear();
    durations_.clear();
    phonemes_.clear();
    marks_.clear();
}

void BoundAccumulator::addWordMark(uint32_t offset, const MarkNode* node) {
    wordMarks_.push_back(offset);
    if (node != nullptr) marks_.push_back(*node);
}

void BoundAccumulator::addPhonemes(const char* jeita, const std::vector<uint32_t>& durations) {
    phonemes_ += jeita;
    durations_.insert(durations_.end(), durations.begin(), durations.end());
}

bool BoundAccumulator::handOut(BoundInfo* out) {
    *out = BoundInfo();
    BoundInfo built = BoundInfo();
    bool ok = heapArray(wordMarks_, &built.wordMarks) &&
              heapArray(sentenceMarks_, &built.sentenceMarks) &&
              heapArray(durations_, &built.phonemeDurations);
    if (ok) {
        built.phonemes = static_cast<char*>(heapCopy(phonemes_.c_str(), phonemes_.size() + 1));
        ok = built.phonemes != nullptr;
    }
    Lng2DivText** tail = &built.marks;
    for (size_t i = 0; ok && i < marks_.size(); ++i) {
        auto* node = static_cast<Lng2DivText*>(
            HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Lng2DivText)));
        if (node == nullptr) {
            ok = false;
            break;
        }
        *tail = node;
        tail = &node->next;
        node->kind = marks_[i].kind;
        node->text =
            static_cast<char*>(heapCopy(marks_[i].text.c_str(), marks_[i].text.size() + 1));
        ok = node->text != nullptr;
    }
    if (!ok) {
        freeBoundInfo(&built);
        clear();
        return false;
    }
    built.wordMarkCount = static_cast<uint32_t>(wordMarks_.size());
    built.sentenceMarkCount = static_cast<uint32_t>(sentenceMarks_.size());
    built.phonemeCount = static_cast<uint32_t>(durations_.size());
    *out = built;
    clear();
    return true;
}

void freeBoundInfo(BoundInfo* bound) {
    if (bound == nullptr) return;
    const HANDLE heap = GetProcessHeap();
    if (bound->wordMarks != nullptr) HeapFree(heap, 0, bound->wordMarks);
    if (bound->sentenceMarks != nullptr) HeapFree(heap, 0, bound->sentenceMarks);
    if (bound->phonemeDurations != nullptr) HeapFree(heap, 0, bound->phonemeDurations);
    if (bound->phonemes != nullptr) HeapFree(heap, 0, bound->phonemes);
    for (Lng2DivText* node = bound->marks; node != nullptr;) {
        Lng2DivText* next = node->next;
        if (node->text != nullptr) HeapFree(heap, 0, node->text);
        HeapFree(heap, 0, node);
        node = next;
    }
    *bound = BoundInfo();
}

}  // namespace kvx::wave::api
