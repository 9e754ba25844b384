// The worker's text processing: items joined in the analysis window, analysed a prefix at a
// time, spoken, and reported done in their order.
#include <cstring>

#include "kvxapi/engine/engine.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/linguistic/text_record.h"

namespace kvx::api {
namespace {

// Analysis phases, given to the analyser as the input's attributes: a window that starts a
// text, one that continues it, and one that must be taken whole.
constexpr uint32_t kPhaseHead = KVXATTR_HEAD;
constexpr uint32_t kPhaseMiddle = KVXATTR_MIDDLE;
constexpr uint32_t kPhaseTail = KVXATTR_TAIL;

bool isLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The length of text[0..size) without a lead byte whose second byte is not there yet.
uint32_t wholeCharacters(const char* text, uint32_t size) {
    uint32_t i = 0;
    while (i < size) {
        uint32_t step = isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > size) return i;
        i += step;
    }
    return size;
}

}  // namespace

// What one processItem run holds: the item being read into the window, the items read to
// their end whose text is not all spoken yet, and the last analysis result.
struct KvxEngine::ItemRun {
    explicit ItemRun(HANDLE heap) : heap(heap) {}
    ~ItemRun() {
        if (output.data != nullptr) HeapFree(heap, 0, output.data);
    }
    ItemRun(const ItemRun&) = delete;
    ItemRun& operator=(const ItemRun&) = delete;

    HANDLE heap;
    TextItemPtr current;
    KvxQueue pending;
    KVX_TEXTBUFFERA output = {};
    uint32_t phase = kPhaseHead;
    bool noMerge = false;
};

TextItemPtr KvxEngine::makeItem(uint32_t itemId, int32_t reserved, const KVX_TEXTBUFFERA* text,
                                HANDLE heap) {
    if (text == nullptr) {
        recordError(KVXERR_INVALPARAM);
        return nullptr;
    }
    return KvxTextItem::make(itemId, reserved, *text, heap);
}

bool KvxEngine::processItem(TextItemPtr first) {
    if (!first) return fail(KVXERR_INVALPARAM);
    if (first->exhausted()) {
        uint32_t id = first->id();
        first.reset();
        notify(KVXNOTIFY_TEXTDONE, id, 0);
        return true;
    }
    ItemRun run(workHeap_.heap());
    if (!run.pending.initialize(0)) return false;
    run.phase = (first->attributes() & KVXATTR_MIDDLE) != 0 ? kPhaseMiddle : kPhaseHead;
    run.noMerge = (first->attributes() & KVXATTR_TAIL) != 0;
    run.current = std::move(first);
    window_.clear();

    // The window is filled as far as the queued text allows before every analysis, so a
    // word cut by the end of an item reaches the analyser whole: the analyser takes the end
    // of its input for the end of the text.
    uint32_t added = 0;
    bool ok = refill(run, &added);
    bool whole = false;  // the next pass must take the window whole
    while (ok) {
        uint32_t consumed = 0;
        if (!analyzeWindow(run, whole, &consumed)) {
            ok = false;
            break;
        }
        if (consumed > 0) {
            KvxSegmentInfo segment = {};
            ok = window_.locate(consumed, &segment) && synthesizeToBuffers(run.output, segment);
            HeapFree(run.heap, 0, run.output.data);
            run.output = {};
            if (!ok) break;
            window_.consume(consumed);
            retire(run, consumed);
            if (run.phase == kPhaseTail) break;
            whole = false;
            run.phase = kPhaseMiddle;
            ok = refill(run, &added);
            continue;
        }
        if (run.phase == kPhaseTail) break;
        if (window_.full() && !whole) {
            // Nothing of a full window could be taken as it stands: it is spoken whole rather
            // than dropped, and the text after it continues the sentence.
            whole = true;
            continue;
        }
        if (window_.empty()) window_.clear();
        ok = refill(run, &added);
        if (!ok || added > 0) continue;
        if (window_.empty()) break;
        run.phase = kPhaseTail;  // no more text will come: the analyser takes all of it
    }
    finishRun(run, ok);
    return ok;
}

bool KvxEngine::analyzeWindow(ItemRun& run, bool whole, uint32_t* consumed) {
    uint32_t length = window_.size();
    uint32_t attributes = run.phase;
    if (whole) {
        // A character cut by the window's end stays for the next pass.
        length = wholeCharacters(window_.text(), length);
        attributes = kPhaseTail;
    }
    KVX_TEXTBUFFERA input = {const_cast<char*>(window_.text()), length, attributes, window_.kind()};
    for (;;) {
        if (!checkInterruption()) return false;
        if (convert(&input, &run.output, consumed, nullptr, 0, run.heap)) break;
        if (lastError() != KVXERR_BUSY) return false;
        // A host thread holds the engine; let it finish.
        Sleep(0);
    }
    if (*consumed > length) *consumed = length;
    return true;
}

bool KvxEngine::refill(ItemRun& run, uint32_t* added) {
    *added = 0;
    for (;;) {
        if (run.current) {
            uint32_t appended = 0;
            bool read = window_.append(*run.current, &appended);
            run.current->unspoken += appended;
            *added += appended;
            if (!read) return false;
            if (!run.current->exhausted()) {
                if (window_.full()) return true;
                continue;
            }
            if (!run.pending.push(run.current.get())) return false;
            run.current.release();
        }
        if (run.noMerge) return true;
        {
            // Only an item of the window's kind joins it.
            QueueLock guard(textQueue_);
            auto* next = static_cast<KvxTextItem*>(textQueue_.peek());
            if (next == nullptr) return true;
            if (window_.kind() != 0 && textContent(window_.kind()) != textContent(next->kind())) {
                return true;
            }
            textQueue_.pop();
            run.current.reset(next);
        }
        run.noMerge = (run.current->attributes() & KVXATTR_TAIL) != 0;
        if (window_.full()) return true;
    }
}

void KvxEngine::retire(ItemRun& run, uint32_t consumed) {
    uint32_t left = consumed;
    for (;;) {
        auto* head = static_cast<KvxTextItem*>(run.pending.peek());
        if (head == nullptr) {
            if (run.current) {
                run.current->unspoken -=
                    left < run.current->unspoken ? left : run.current->unspoken;
            }
            return;
        }
        // Items whose text is all spoken are done, also those that had no text at all.
        if (left == 0 && head->unspoken > 0) return;
        uint32_t taken = left < head->unspoken ? left : head->unspoken;
        head->unspoken -= taken;
        left -= taken;
        if (head->unspoken > 0) return;
        run.pending.pop();
        uint32_t id = head->id();
        TextItemPtr done(head);
        done.reset();
        notify(KVXNOTIFY_TEXTDONE, id, 0);
    }
}

void KvxEngine::finishRun(ItemRun& run, bool succeeded) {
    run.current.reset();
    while (void* entry = run.pending.pop()) {
        TextItemPtr item(static_cast<KvxTextItem*>(entry));
        uint32_t id = item->id();
        item.reset();
        if (succeeded) notify(KVXNOTIFY_TEXTDONE, id, 0);
    }
}

}  // namespace kvx::api
