// The analysis window's bookkeeping over arbitrary items and steps, checked against a model
// that remembers, for every byte in the window, the item it came from and its offset there.
//
// Input: byte 0 is the number of items (1..8); each item then takes a length byte (0..255,
// times byte 1's low bits + 1) and that many bytes of text, as far as the input lasts. The
// rest are steps: a byte below 0x80 appends the next item's text (moving on to the next item
// when one is read to its end); otherwise the byte's low bits and the next byte give a count
// that is consumed (0x80..0xBF) or located (0xC0..0xFF).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "kvxapi/framework/private_heap.h"
#include "kvxapi/kvxapi.h"
#include "kvxapi/pipeline/text_item.h"
#include "kvxapi/pipeline/text_window.h"

using namespace kvx::api;

namespace {

struct Origin {
    uint32_t item;
    uint32_t offset;
    bool last;  // the item's last byte
};

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KvxPrivateHeap heap;
    if (heap.handle() == nullptr && !heap.create(0, 0, 0)) std::abort();
    if (size < 2) return 0;
    size_t at = 0;
    const size_t itemCount = data[at++] % 8 + 1;
    const size_t scale = data[at++] % 4 + 1;
    std::vector<std::string> texts;
    std::vector<TextItemPtr> items;
    for (size_t i = 0; i < itemCount && at < size; ++i) {
        size_t length = data[at++] * scale;
        if (length > size - at) length = size - at;
        texts.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
        KVX_TEXTBUFFERA record = {const_cast<char*>(texts.back().data()),
                                  static_cast<uint32_t>(length), KVXATTR_HEAD,
                                  KVXSRC_MEMORY | KVXKIND_TEXT};
        items.push_back(KvxTextItem::make(static_cast<uint32_t>(i), -1, record, heap.heap()));
        check(items.back() != nullptr);
    }

    KvxTextWindow window;
    std::deque<Origin> model;
    size_t current = 0;
    while (at < size) {
        const uint8_t step = data[at++];
        if (step < 0x80) {
            if (current >= items.size()) continue;
            KvxTextItem& item = *items[current];
            const uint32_t start = item.position();
            uint32_t appended = 0;
            check(window.append(item, &appended));
            check(appended <= KvxTextWindow::kCapacity);
            for (uint32_t i = 0; i < appended; ++i) {
                const uint32_t offset = start + i;
                model.push_back(
                    {static_cast<uint32_t>(current), offset, offset + 1 == texts[current].size()});
            }
            if (item.exhausted()) ++current;
        } else {
            const uint32_t count = ((step & 0x3F) << 8 | (at < size ? data[at++] : 0)) % 600;
            if (step < 0xC0) {
                window.consume(count);
                model.erase(model.begin(), model.begin() + std::min<size_t>(count, model.size()));
            } else {
                KvxSegmentInfo info = {};
                const bool found = window.locate(count, &info);
                check(found == (count > 0 && count <= model.size()));
                if (found) {
                    check(info.itemId == model.front().item);
                    check(info.offset == model.front().offset);
                    check(info.length == count);
                    check((info.flags == KVXCHUNK_ITEMEND) == model[count - 1].last);
                }
            }
        }
        // The window holds exactly the model's bytes, NUL-terminated.
        check(window.size() == model.size());
        check(window.size() <= KvxTextWindow::kCapacity);
        check(window.text()[window.size()] == '\0');
        for (size_t i = 0; i < model.size(); ++i) {
            check(window.text()[i] == texts[model[i].item][model[i].offset]);
        }
    }
    return 0;
}
