#include "kvxapi/pipeline/text_window.h"

#include <cstring>

#include "kvxapi/kvxapi.h"
#include "kvxapi/linguistic/text_record.h"
#include "kvxapi/pipeline/text_item.h"

namespace kvx::api {

KvxTextWindow::KvxTextWindow() {
    text_[0] = '\0';
}

bool KvxTextWindow::append(KvxTextItem& item, uint32_t* appended) {
    *appended = 0;
    if (size_ == 0) kind_ = KVXSRC_MEMORY | textContent(item.kind());
    uint32_t room = kCapacity - size_;
    uint32_t offset = item.position();
    uint32_t got = 0;
    bool ok = item.read(text_ + size_, room, &got);
    // What arrived before a read failure is text like any other.
    if (got > 0) {
        segments_[segmentCount_++] = {item.id(), offset, got,
                                      item.exhausted() ? kSegmentEndsItem : 0u};
        size_ += got;
        *appended = got;
    }
    text_[size_] = '\0';
    return ok;
}

bool KvxTextWindow::locate(uint32_t length, KvxSegmentInfo* info) const {
    if (length == 0 || length > size_ || segmentCount_ == 0) return fail(KVXERR_INVALPARAM);
    const KvxSegment& first = segments_[0];
    *info = {first.itemId, first.offset, length, 0};
    // The segment holding the prefix's last byte.
    uint32_t end = 0;
    for (uint32_t i = 0; i < segmentCount_; ++i) {
        end += segments_[i].length;
        if (end >= length) {
            if (end == length && (segments_[i].flags & kSegmentEndsItem) != 0) {
                info->flags = KVXCHUNK_ITEMEND;
            }
            break;
        }
    }
    return true;
}

void KvxTextWindow::consume(uint32_t length) {
    if (length >= size_) {
        size_ = 0;
        segmentCount_ = 0;
        text_[0] = '\0';
        return;
    }
    std::memmove(text_, text_ + length, size_ - length);
    size_ -= length;
    text_[size_] = '\0';
    uint32_t dropped = 0;
    uint32_t left = length;
    while (dropped < segmentCount_ && segments_[dropped].length <= left) {
        left -= segments_[dropped].length;
        ++dropped;
    }
    if (dropped < segmentCount_ && left > 0) {
        segments_[dropped].offset += left;
        segments_[dropped].length -= left;
    }
    segmentCount_ -= dropped;
    std::memmove(segments_, segments_ + dropped, segmentCount_ * sizeof(KvxSegment));
}

void KvxTextWindow::clear() {
    size_ = 0;
    kind_ = 0;
    segmentCount_ = 0;
    text_[0] = '\0';
}

}  // namespace kvx::api
