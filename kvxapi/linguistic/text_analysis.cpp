// KvxLinguistic::analyze: one pass of the linguistic library over a text input.
#include <cstring>
#include <memory>

#include "kvxapi/engine/linguistic.h"
#include "kvxapi/engine/status_mapping.h"
#include "kvxapi/framework/file.h"
#include "kvxapi/framework/memory_stream.h"
#include "kvxapi/linguistic/text_record.h"

namespace kvx::api {
namespace {

// Owners of what the library hands out, released through the library.
struct LibraryMemory {
    int32_t (*freeMem)(void*);
    void operator()(char* block) const {
        if (freeMem != nullptr) freeMem(block);
    }
};
struct LibraryDividedText {
    int32_t (*freeDivText)(Lng2DivText*);
    void operator()(Lng2DivText* list) const {
        if (freeDivText != nullptr) freeDivText(list);
    }
};

// The analysis mode the input's attributes ask for: the tail of a text is analysed whole,
// otherwise one complete unit at a time.
bool analysisMode(uint32_t attributes, uint16_t* mode) {
    if ((attributes & KVXATTR_TAIL) != 0) {
        *mode = LNG2MODE_ALL;
    } else if ((attributes & KVXATTR_MIDDLE) != 0) {
        *mode = LNG2MODE_UNIT2;
    } else if ((attributes & KVXATTR_HEAD) != 0) {
        *mode = LNG2MODE_UNIT1;
    } else {
        return false;
    }
    return true;
}

// Text kinds the analysis accepts: the content byte must carry bit 0 or bit 2.
constexpr uint32_t kAnalysableContent = 0x05;

}  // namespace

bool KvxLinguistic::analyze(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output,
                            uint32_t* consumed, uint32_t divideMode, KVX_DIVTEXTA** divided,
                            HANDLE heap) {
    if (!lock()) return false;
    bool ok = analyzeLocked(input, output, consumed, divideMode, divided, heap);
    unlock();
    return ok;
}

bool KvxLinguistic::analyzeLocked(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output,
                                  uint32_t* consumed, uint32_t divideMode, KVX_DIVTEXTA** divided,
                                  HANDLE heap) {
    if ((state_ & kAnalysis) == 0 || handle_ == nullptr) return fail(KVXERR_INVALHANDLE);
    if (input == nullptr || output == nullptr || consumed == nullptr || input->data == nullptr ||
        (textContent(input->kind) & kAnalysableContent) == 0) {
        return fail(KVXERR_INVALPARAM);
    }
    if (library_ == nullptr || library_->analyze == nullptr || library_->freeMem == nullptr ||
        library_->freeDivText == nullptr) {
        return fail(KVXERR_INVALHANDLE);
    }
    if (divided != nullptr) *divided = nullptr;

    // The text: the host's bytes, or the whole file with a terminating zero that counts.
    KvxFile file;
    KvxMemoryStream fileText;
    const char* data = nullptr;
    uint32_t length = 0;
    switch (textSource(input->kind)) {
        case KVXSRC_FILE:
            if (!file.openForReading(input->data) || !file.readWhole(&fileText)) return false;
            data = fileText.data();
            length = static_cast<uint32_t>(fileText.size());
            break;
        case KVXSRC_MEMORY:
            data = input->data;
            length = input->length;
            break;
        default:
            return fail(KVXERR_INVALPARAM);
    }

    *output = {};
    if (length == 0) {
        output->kind = kAnalysisOutputKind;
        *consumed = 0;
        return true;
    }
    uint16_t mode = 0;
    if (!analysisMode(input->attributes, &mode)) return fail(KVXERR_INVALPARAM);

    // The library reads up to a terminating zero.
    KvxMemoryStream terminated;
    const char* text = data;
    if (data[length - 1] != '\0') {
        if (!terminated.resize(static_cast<size_t>(length) + 1)) return false;
        std::memcpy(terminated.data(), data, length);
        text = terminated.data();
    }

    Lng2AnalyzeRecord record = {text, nullptr, mode, 0, 0};
    Lng2DivText* list = nullptr;
    int32_t result = library_->analyze(handle_, &record, divided != nullptr ? &list : nullptr,
                                       static_cast<int32_t>(divideMode));
    std::unique_ptr<char, LibraryMemory> phonetic(record.result, {library_->freeMem});
    std::unique_ptr<Lng2DivText, LibraryDividedText> pieces(list, {library_->freeDivText});
    if (result != 0) {
        // Without a system dictionary the handle cannot analyse at all.
        return fail(result == LNG2RET_OPENFILE ? KVXERR_INVALHANDLE : mapLinguisticStatus(result));
    }
    if (record.text < text || record.text > text + length) return fail(KVXERR_LNGUNKNOWN);
    uint32_t advanced = static_cast<uint32_t>(record.text - text);

    if (phonetic) {
        uint32_t bytes = record.resultLength;
        if (bytes == UINT32_MAX) return fail(KVXERR_NOMEM);
        HANDLE target = heap != nullptr ? heap : GetProcessHeap();
        auto* copy = static_cast<char*>(HeapAlloc(target, HEAP_ZERO_MEMORY, bytes + size_t{1}));
        if (copy == nullptr) return fail(KVXERR_NOMEM);
        std::memcpy(copy, phonetic.get(), bytes);
        *output = {copy, bytes, 0, kAnalysisOutputKind};
        *consumed = advanced;
    } else {
        output->kind = kAnalysisOutputKind;
        *consumed = (input->attributes & KVXATTR_TAIL) != 0 ? length : advanced;
    }
    if (divided != nullptr) *divided = reinterpret_cast<KVX_DIVTEXTA*>(pieces.release());
    return true;
}

}  // namespace kvx::api
