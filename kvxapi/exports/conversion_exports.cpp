// Phonetic conversion, divided text, reading modes, dictionary status and the notation
// converter.
#include <cstring>
#include <string>
#include <vector>

#include "kvxapi/exports/export_frame.h"
#include "kvxapi/framework/text_conversion.h"
#include "kvxapi/linguistic/dictionary_status.h"
#include "kvxapi/linguistic/divided_text.h"
#include "kvxapi/linguistic/reading_modes.h"
#include "kvxapi/linguistic/text_record.h"
#include "kvxphon/kvxphon.h"

using namespace kvx::api;

namespace {

uint32_t convert(KVX_HANDLE handle, const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output,
                 uint32_t* consumed, KVX_DIVTEXTA** divided, uint32_t divideMode) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    return statusOf(KvxEngine::fromHandle(handle)->convert(input, output, consumed, divided,
                                                           divideMode, nullptr));
}

// The UTF-16 input as Shift_JIS. A file source holds a path, which must name exactly the
// file the host meant: characters without a Shift_JIS form are refused, not replaced.
// `origins` maps each byte of memory text back to the UTF-16 unit its character starts at.
uint32_t narrowInputText(const KVX_TEXTBUFFERW& input, ProcessHeapPtr<char>* text,
                         std::vector<uint32_t>* origins) {
    size_t chars = input.length / 2;
    if (textSource(input.kind) != KVXSRC_FILE) {
        *text = wideToMultiByte(input.data, chars, origins);
        return *text ? 0 : KVXERR_NOMEM;
    }
    std::u16string path(reinterpret_cast<const char16_t*>(input.data), chars);
    path.resize(std::char_traits<char16_t>::length(path.c_str()));
    if (path.empty()) return KVXERR_NOMEM;
    uint32_t error = widePathToMultiByte(reinterpret_cast<const WCHAR*>(path.c_str()), text);
    return error != 0 ? error : (*text ? 0 : KVXERR_NOMEM);
}

uint32_t convertWide(KVX_HANDLE handle, const KVX_TEXTBUFFERW* input, KVX_TEXTBUFFERW* output,
                     uint32_t* consumed, bool withDivision, KVX_DIVTEXTW** divided,
                     uint32_t divideMode) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (input == nullptr || output == nullptr || consumed == nullptr || input->data == nullptr) {
        return failWith(KVXERR_INVALPARAM);
    }
    *output = {};
    if (divided != nullptr) *divided = nullptr;
    ProcessHeapPtr<char> text;
    std::vector<uint32_t> origins;
    if (uint32_t error = narrowInputText(*input, &text, &origins)) return failWith(error);
    if (withDivision && divideMode > KVXDIVMODE_MAX) return failWith(KVXERR_INVALPARAM);

    size_t textLength = strlen(text.get());
    KVX_TEXTBUFFERA narrowInput = {text.get(), static_cast<uint32_t>(textLength), input->attributes,
                                   input->kind};
    KVX_TEXTBUFFERA narrowOutput = {};
    uint32_t narrowConsumed = 0;
    KVX_DIVTEXTA* narrowDivided = nullptr;
    if (!KvxEngine::fromHandle(handle)->convert(&narrowInput, &narrowOutput, &narrowConsumed,
                                                divided != nullptr ? &narrowDivided : nullptr,
                                                divideMode, nullptr)) {
        return statusOf(false);
    }
    ProcessHeapPtr<char> phonetic(narrowOutput.data);
    DividedTextA pieces(narrowDivided);

    ProcessHeapPtr<WCHAR> widePhonetic;
    if (narrowOutput.length > 0) {
        widePhonetic = multiByteToWide(phonetic.get(), narrowOutput.length);
        if (!widePhonetic) return failWith(KVXERR_NOMEM);
    }
    DividedTextW widePieces;
    const std::string narrowText(text.get(), textLength);
    WideSource source;
    if (textSource(input->kind) == KVXSRC_MEMORY) source = {input->data, &narrowText, &origins};
    if (pieces && !copyDividedTextToWide(pieces.get(), &widePieces, &source)) {
        return failWith(KVXERR_NOMEM);
    }

    // Consumed bytes of the host's text: memory input counts UTF-16 bytes, taken from the
    // units the consumed characters came from, so that a count never splits a character;
    // a file's content is Shift_JIS in both forms, so its byte count stands as it is.
    uint32_t wideConsumed = narrowConsumed;
    if (textSource(input->kind) == KVXSRC_MEMORY) {
        size_t bytes = narrowConsumed < textLength ? narrowConsumed : textLength;
        wideConsumed = bytes < origins.size() ? 2 * origins[bytes] : 0;
    }

    output->length = static_cast<uint32_t>(2 * wideLength(widePhonetic.get()));
    output->data = widePhonetic.release();
    output->attributes = narrowOutput.attributes;
    output->kind = narrowOutput.kind;
    *consumed = wideConsumed;
    if (divided != nullptr) *divided = widePieces.release();
    return 0;
}

uint32_t getMode(KVX_HANDLE handle, ReadingMode mode, int32_t* value) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (value == nullptr) return failWith(KVXERR_INVALPARAM);
    return statusOf(KvxEngine::fromHandle(handle)->linguistic().getReadingMode(mode, value));
}

uint32_t setMode(KVX_HANDLE handle, ReadingMode mode, int32_t value) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    // Numeric values are judged with the component, under its lock; the others before the
    // component is looked at.
    int32_t property = 0;
    if (mode != ReadingMode::kNumeric && !readingModeToProperty(mode, value, &property)) {
        return failWith(KVXERR_INVALPARAM);
    }
    return statusOf(KvxEngine::fromHandle(handle)->linguistic().setReadingMode(mode, value));
}

// The notation converter's results: 0, -1 (bad argument or source), -2 (no memory).
uint32_t notationStatus(int32_t result) {
    switch (result) {
        case 0:
            return 0;
        case KVXPHON_NOMEM:
            return failWith(KVXERR_NOMEM);
        case -1:
            return failWith(KVXERR_INVALPARAM);
        default:
            return failWith(KVXERR_UNEXPECTED);
    }
}

}  // namespace

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_convertToPhoneticStringA(KVX_HANDLE handle,
                                                        const KVX_TEXTBUFFERA* input,
                                                        KVX_TEXTBUFFERA* output,
                                                        uint32_t* consumed) {
    return guarded([&] { return convert(handle, input, output, consumed, nullptr, 0); });
}

KVX_API uint32_t KVX_CDECL KVX_convertToPhoneticStringW(KVX_HANDLE handle,
                                                        const KVX_TEXTBUFFERW* input,
                                                        KVX_TEXTBUFFERW* output,
                                                        uint32_t* consumed) {
    return guarded([&] { return convertWide(handle, input, output, consumed, false, nullptr, 0); });
}

KVX_API uint32_t KVX_CDECL KVX_PhonemeConvertA(KVX_HANDLE handle, const KVX_TEXTBUFFERA* input,
                                               KVX_TEXTBUFFERA* output, uint32_t* consumed,
                                               KVX_DIVTEXTA** divided, uint32_t divideMode) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (divideMode > KVXDIVMODE_MAX) return failWith(KVXERR_INVALPARAM);
        return convert(handle, input, output, consumed, divided, divideMode);
    });
}

KVX_API uint32_t KVX_CDECL KVX_PhonemeConvertW(KVX_HANDLE handle, const KVX_TEXTBUFFERW* input,
                                               KVX_TEXTBUFFERW* output, uint32_t* consumed,
                                               KVX_DIVTEXTW** divided, uint32_t divideMode) {
    return guarded(
        [&] { return convertWide(handle, input, output, consumed, true, divided, divideMode); });
}

KVX_API void KVX_CDECL KVX_DividedTextFreeA(KVX_DIVTEXTA* list) {
    guardedVoid([&] { LNG2_freeDivTextA(reinterpret_cast<Lng2DivText*>(list)); });
}

KVX_API void KVX_CDECL KVX_DividedTextFreeW(KVX_DIVTEXTW* list) {
    guardedVoid([&] { LNG2_freeDivTextW(reinterpret_cast<Lng2DivTextW*>(list)); });
}

KVX_API uint32_t KVX_CDECL KVX_PhonemeConvVX2JEITA(const char* phonetic, char** jeita) {
    return guarded([&] { return notationStatus(PhonemeConvVX2JEITA(phonetic, jeita)); });
}

KVX_API uint32_t KVX_CDECL KVX_PhonemeConvJEITA2VX(const char* jeita, char** phonetic) {
    return guarded([&] { return notationStatus(PhonemeConvJEITA2VX(jeita, phonetic)); });
}

KVX_API int32_t KVX_CDECL KVX_PhonemeConvFree(char* result) {
    return PhonemeConvFree(result);
}

KVX_API uint32_t KVX_CDECL KVX_getNumericMode(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&] { return getMode(handle, ReadingMode::kNumeric, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_getSignMode(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&] { return getMode(handle, ReadingMode::kSign, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_getSeparateMode(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&] { return getMode(handle, ReadingMode::kSeparate, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_getTextCommandMode(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&] { return getMode(handle, ReadingMode::kTextCommand, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_setNumericMode(KVX_HANDLE handle, int32_t mode) {
    return guarded([&] { return setMode(handle, ReadingMode::kNumeric, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_setSignMode(KVX_HANDLE handle, int32_t mode) {
    return guarded([&] { return setMode(handle, ReadingMode::kSign, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_setSeparateMode(KVX_HANDLE handle, int32_t mode) {
    return guarded([&] { return setMode(handle, ReadingMode::kSeparate, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_setTextCommandMode(KVX_HANDLE handle, int32_t mode) {
    return guarded([&] { return setMode(handle, ReadingMode::kTextCommand, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_getDictStatusA(KVX_HANDLE handle, KVX_DICSTATUSA* status,
                                              uint32_t size) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (status == nullptr || size < KVX_DICSTATUS_SIZE) return failWith(KVXERR_INVALPARAM);
        return statusOf(KvxEngine::fromHandle(handle)->getDictStatus(status));
    });
}

KVX_API uint32_t KVX_CDECL KVX_getDictStatusW(KVX_HANDLE handle, KVX_DICSTATUSW* status) {
    return guarded([&]() -> uint32_t {
        if (status == nullptr) return failWith(KVXERR_INVALPARAM);
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        std::memset(status, 0, sizeof *status);
        KVX_DICSTATUSA narrow = {};
        if (!KvxEngine::fromHandle(handle)->getDictStatus(&narrow)) return statusOf(false);
        wideDictStatus(narrow, status);
        return 0;
    });
}

}  // extern "C"
