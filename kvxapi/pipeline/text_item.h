// KvxTextItem: one piece of text or phonetic symbol string queued for the worker.
//
// Text given in memory is copied when it is queued, so the host may reuse its buffer at
// once; a file is opened when it is queued and read by the worker as the analysis window
// needs it. The item also counts how many of its bytes are in the analysis window and not
// yet spoken, which tells the worker when the item is done.
#pragma once

#include <cstdint>
#include <memory>

#include "kvxapi/framework/file.h"
#include "kvxapi/framework/memory_stream.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {

class KvxTextItem;

// Destroys an item and returns its memory to the heap it was made on.
struct TextItemDeleter {
    void operator()(KvxTextItem* item) const;
};
using TextItemPtr = std::unique_ptr<KvxTextItem, TextItemDeleter>;

class KvxTextItem : public KvxObject {
  public:
    KvxTextItem(HANDLE heap, uint32_t id, int32_t reserved, uint32_t attributes, uint32_t kind);

    // Makes an item from a text record on `heap` (the engine's work heap), where memory text
    // is copied too: KVXSRC_MEMORY copies `length` bytes of data, KVXSRC_FILE opens data as
    // a path (KVXERR_OPENFILE, or KVXERR_READFILE when its size cannot be told); any other
    // source is KVXERR_INVALPARAM. Null on failure.
    static TextItemPtr make(uint32_t id, int32_t reserved, const KVX_TEXTBUFFERA& text,
                            HANDLE heap);

    // Reads up to `bytes` bytes from the current position; *read is what arrived. A file
    // that ends before the size it had when it was opened is KVXERR_READFILE.
    bool read(char* buffer, uint32_t bytes, uint32_t* read);
    // Bytes not read yet.
    uint32_t remaining() const { return size_ - position_; }
    bool exhausted() const { return position_ >= size_; }
    // Offset of the next byte to read within the item's text.
    uint32_t position() const { return position_; }

    uint32_t id() const { return id_; }
    int32_t reserved() const { return reserved_; }
    uint32_t attributes() const { return attributes_; }
    uint32_t kind() const { return kind_; }

    // Bytes of this item in the analysis window that are not spoken yet.
    uint32_t unspoken = 0;

  private:
    bool openMemory(const char* data, uint32_t length);
    bool openFile(const char* path);

    uint32_t id_;
    int32_t reserved_;
    uint32_t attributes_;
    uint32_t kind_;
    KvxMemoryStream memory_;
    KvxFile file_;
    bool fromFile_ = false;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
};

}  // namespace kvx::api
