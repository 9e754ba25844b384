// KvxEngine::convert: text or a phonetic symbol string to a phonetic symbol string.
//
// Text goes through the linguistic component. A phonetic symbol string needs no analysis and
// is handed back in whole paragraphs, so that a caller feeding it piece by piece never splits
// one: without the end of the text in hand, only what ends in a paragraph mark is taken.
#include <cstring>

#include "kvxapi/engine/engine.h"
#include "kvxapi/framework/file.h"
#include "kvxapi/framework/file_mapping.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/linguistic/text_record.h"
#include "kvxwave/kvxwave.h"

namespace kvx::api {
namespace {

bool validConversionKind(uint32_t kind) {
    uint32_t source = textSource(kind);
    uint32_t content = textContent(kind);
    return (source == KVXSRC_MEMORY || source == KVXSRC_FILE) &&
           (content == KVXKIND_TEXT || content == KVXKIND_PHONETIC);
}

// Hands back the first whole paragraphs of a phonetic symbol string (all of it at the tail).
bool passPhonetic(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output, uint32_t* consumed,
                  HANDLE heap) {
    if (input->data == nullptr) {
        recordError(KVXERR_INVALPARAM);
        return false;
    }
    KvxFile file;
    KvxFileMapping mapping;
    const char* data = input->data;
    uint32_t length = input->length;
    if (textSource(input->kind) == KVXSRC_FILE) {
        if (!file.openForReading(input->data) || !file.size(&length)) return false;
        // An empty file holds no paragraph; it cannot be mapped and need not be.
        if (length > 0 && !mapping.mapReadOnly(file, length)) return false;
        data = mapping.view();
    }

    uint32_t take = 0;
    if ((input->attributes & KVXATTR_TAIL) != 0) {
        take = length;
    } else if (length > 0) {
        uint32_t scratch = 0;
        const char* end = SYT2_getParagraph(data, length, &scratch);
        take = end != nullptr ? static_cast<uint32_t>(end - data) : 0;
        if (take > length) take = length;
    }
    *consumed = 0;
    if (take == 0) return true;  // the caller must bring more text or end it

    if (take == UINT32_MAX) {
        recordError(KVXERR_NOMEM);
        return false;
    }
    HANDLE target = heap != nullptr ? heap : GetProcessHeap();
    auto* copy = static_cast<char*>(HeapAlloc(target, HEAP_ZERO_MEMORY, take + size_t{1}));
    if (copy == nullptr) {
        recordError(KVXERR_NOMEM);
        return false;
    }
    std::memcpy(copy, data, take);
    *output = {copy, take, 0, input->kind};
    *consumed = take;
    return true;
}

}  // namespace

bool KvxEngine::convert(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output, uint32_t* consumed,
                        KVX_DIVTEXTA** divided, uint32_t divideMode, HANDLE heap) {
    if (input == nullptr || output == nullptr || consumed == nullptr ||
        !validConversionKind(input->kind)) {
        return fail(KVXERR_INVALPARAM);
    }
    *output = {};
    if (divided != nullptr) *divided = nullptr;
    // Never wait: a conversion while another thread works on the engine fails at once.
    if (!acquireApiLock(0)) return false;
    bool ok = textContent(input->kind) == KVXKIND_TEXT
                  ? linguistic_.analyze(input, output, consumed, divideMode, divided, heap)
                  : passPhonetic(input, output, consumed, heap);
    releaseApiLock();
    return ok;
}

}  // namespace kvx::api
