#include "kvxapi/pipeline/text_item.h"

#include <cstring>
#include <new>

#include "kvxapi/linguistic/text_record.h"

namespace kvx::api {

KvxTextItem::KvxTextItem(HANDLE heap, uint32_t id, int32_t reserved, uint32_t attributes,
                         uint32_t kind)
    : KvxObject(heap),
      id_(id),
      reserved_(reserved),
      attributes_(attributes),
      kind_(kind),
      memory_(heap) {}

void TextItemDeleter::operator()(KvxTextItem* item) const {
    HANDLE heap = item->heap();
    item->~KvxTextItem();
    HeapFree(heap, 0, item);
}

TextItemPtr KvxTextItem::make(uint32_t id, int32_t reserved, const KVX_TEXTBUFFERA& text,
                              HANDLE heap) {
    // On the work heap rather than the C++ allocator: the worker destroys items, and a
    // worker paused inside the allocator must not hold a lock that host threads need.
    void* block = HeapAlloc(heap, 0, sizeof(KvxTextItem));
    if (block == nullptr) {
        fail(KVXERR_NOMEM);
        return nullptr;
    }
    TextItemPtr item(new (block) KvxTextItem(heap, id, reserved, text.attributes, text.kind));
    bool ok;
    switch (textSource(text.kind)) {
        case KVXSRC_MEMORY:
            ok = item->openMemory(text.data, text.length);
            break;
        case KVXSRC_FILE:
            ok = item->openFile(text.data);
            break;
        default:
            ok = fail(KVXERR_INVALPARAM);
            break;
    }
    if (!ok) return nullptr;
    return item;
}

bool KvxTextItem::openMemory(const char* data, uint32_t length) {
    if (length == 0) return true;
    if (data == nullptr) return fail(KVXERR_INVALPARAM);
    if (!memory_.write(data, length)) return false;
    size_ = length;
    return true;
}

bool KvxTextItem::openFile(const char* path) {
    if (!file_.openForReading(path)) return false;
    if (!file_.size(&size_)) return false;
    fromFile_ = true;
    return true;
}

bool KvxTextItem::read(char* buffer, uint32_t bytes, uint32_t* read) {
    *read = 0;
    if (bytes > remaining()) bytes = remaining();
    if (bytes == 0) return true;
    if (!fromFile_) {
        std::memcpy(buffer, memory_.data() + position_, bytes);
        position_ += bytes;
        *read = bytes;
        return true;
    }
    uint32_t done = 0;
    while (done < bytes) {
        uint32_t got = 0;
        if (!file_.read(buffer + done, bytes - done, &got)) return false;
        // The file was cut short after it was queued: what it said it held is not there.
        if (got == 0) return fail(KVXERR_READFILE);
        done += got;
    }
    position_ += done;
    *read = done;
    return true;
}

}  // namespace kvx::api
