// KvxTextWindow: the text under analysis, at most 512 bytes taken from consecutive items.
//
// The window remembers where each of its bytes came from (a segment per piece appended), so
// that the audio of an analysed prefix can be tied to an item and an offset in that item's
// text, and so that the worker can tell when a prefix ends an item. The text is always
// followed by a NUL byte.
#pragma once

#include <cstdint>

#include "kvxapi/framework/kvx_object.h"

namespace kvx::api {

class KvxTextItem;

// One piece of appended text.
struct KvxSegment {
    uint32_t itemId;
    uint32_t offset;  // of the piece within the item's text
    uint32_t length;
    uint32_t flags;  // kSegmentEndsItem when the piece ended the item's text
};

// Where a prefix of the window comes from.
struct KvxSegmentInfo {
    uint32_t itemId;
    uint32_t offset;  // of the prefix's first byte within its item's text
    uint32_t length;
    uint32_t flags;  // KVXCHUNK_ITEMEND when the prefix ends with the last byte of an item
};

class KvxTextWindow : public KvxObject {
  public:
    static constexpr uint32_t kCapacity = 512;
    static constexpr uint32_t kSegmentEndsItem = 0x4;

    KvxTextWindow();

    // Appends as much of the item's unread text as fits; *appended tells how much. An item
    // appended to an empty window sets the window's kind. KVXERR_READFILE when the item's
    // file cannot be read.
    bool append(KvxTextItem& item, uint32_t* appended);
    // The origin of the first `length` bytes; KVXERR_INVALPARAM when length is 0 or more
    // than the window holds.
    bool locate(uint32_t length, KvxSegmentInfo* info) const;
    // Drops the first `length` bytes (at most all of them).
    void consume(uint32_t length);
    void clear();

    const char* text() const { return text_; }
    uint32_t size() const { return size_; }
    bool full() const { return size_ >= kCapacity; }
    bool empty() const { return size_ == 0; }
    // The content byte of the item last appended to an empty window, with KVXSRC_MEMORY;
    // 0 after clear. Consuming every byte keeps it, so that text of another kind does not
    // join the window until it is cleared.
    uint32_t kind() const { return kind_; }
    uint32_t segmentCount() const { return segmentCount_; }

  private:
    char text_[kCapacity + 1];
    uint32_t size_ = 0;
    uint32_t kind_ = 0;
    // Each segment holds at least one byte, so the window never needs more than this.
    KvxSegment segments_[kCapacity];
    uint32_t segmentCount_ = 0;
};

}  // namespace kvx::api
