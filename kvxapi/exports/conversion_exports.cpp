// Phonetic conversion, divided text, reading modes, dictionary status and the notation
// converter.
#include <cstring>

#include "kvxapi/exports/export_frame.h"
#include "kvxapi/framework/text_conversion.h"

using namespace kvx::api;

namespace {

constexpr uint32_t kSourceMask = 0xFF000000u;
constexpr uint32_t kContentMask = 0x000000FFu;

// The checks of a conversion before any component is asked.
uint32_t checkConversion(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output,
                         uint32_t* consumed) {
    if (input == nullptr || output == nullptr || consumed == nullptr) return KVXERR_INVALPARAM;
    uint32_t source = input->kind & kSourceMask;
    uint32_t content = input->kind & kContentMask;
    if ((source != KVXSRC_MEMORY && source != KVXSRC_FILE) ||
        (content != KVXKIND_TEXT && content != KVXKIND_PHONETIC)) {
        return KVXERR_INVALPARAM;
    }
    return 0;
}

uint32_t convert(KVX_HANDLE handle, const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output,
                 uint32_t* consumed) {
    if (uint32_t error = checkConversion(input, output, consumed)) return failWith(error);
    *output = {};
    KvxEngine* engine = KvxEngine::fromHandle(handle);
    if (!engine->acquireApiLock(0)) return statusOf(false);
    engine->releaseApiLock();
    // Analysis and the paragraph split of phonetic strings arrive with the conversion
    // operations of the components.
    return notAvailable();
}

uint32_t convertWide(KVX_HANDLE handle, const KVX_TEXTBUFFERW* input, KVX_TEXTBUFFERW* output,
                     uint32_t* consumed, bool divided, uint32_t divideMode) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (input == nullptr || output == nullptr || consumed == nullptr || input->data == nullptr) {
        return failWith(KVXERR_INVALPARAM);
    }
    *output = {};
    ProcessHeapPtr<char> text = wideToMultiByte(input->data, input->length / 2);
    if (!text) return failWith(KVXERR_NOMEM);
    if (divided && divideMode > KVXDIVMODE_MAX) return failWith(KVXERR_INVALPARAM);
    KVX_TEXTBUFFERA narrowInput = {text.get(), static_cast<uint32_t>(strlen(text.get())),
                                   input->attributes, input->kind};
    KVX_TEXTBUFFERA narrowOutput = {};
    uint32_t narrowConsumed = 0;
    return convert(handle, &narrowInput, &narrowOutput, &narrowConsumed);
}

uint32_t getMode(KVX_HANDLE handle, int32_t* value) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (value == nullptr) return failWith(KVXERR_INVALPARAM);
    return notAvailable();
}

uint32_t setMode(KVX_HANDLE handle, bool valid) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (!valid) return failWith(KVXERR_INVALPARAM);
    return notAvailable();
}

// getDictStatus needs both components.
uint32_t dictionaryStatus(KVX_HANDLE handle) {
    KvxEngine* engine = KvxEngine::fromHandle(handle);
    if (!engine->linguistic().hasHandle() || !engine->waveform().hasHandle()) {
        return failWith(KVXERR_INVALPARAM);
    }
    return notAvailable();
}

}  // namespace

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_convertToPhoneticStringA(KVX_HANDLE handle,
                                                        const KVX_TEXTBUFFERA* input,
                                                        KVX_TEXTBUFFERA* output,
                                                        uint32_t* consumed) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return convert(handle, input, output, consumed);
    });
}

KVX_API uint32_t KVX_CDECL KVX_convertToPhoneticStringW(KVX_HANDLE handle,
                                                        const KVX_TEXTBUFFERW* input,
                                                        KVX_TEXTBUFFERW* output,
                                                        uint32_t* consumed) {
    return guarded([&] { return convertWide(handle, input, output, consumed, false, 0); });
}

KVX_API uint32_t KVX_CDECL KVX_PhonemeConvertA(KVX_HANDLE handle, const KVX_TEXTBUFFERA* input,
                                               KVX_TEXTBUFFERA* output, uint32_t* consumed,
                                               KVX_DIVTEXTA** /*divided*/, uint32_t divideMode) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (divideMode > KVXDIVMODE_MAX) return failWith(KVXERR_INVALPARAM);
        return convert(handle, input, output, consumed);
    });
}

KVX_API uint32_t KVX_CDECL KVX_PhonemeConvertW(KVX_HANDLE handle, const KVX_TEXTBUFFERW* input,
                                               KVX_TEXTBUFFERW* output, uint32_t* consumed,
                                               KVX_DIVTEXTW** /*divided*/, uint32_t divideMode) {
    return guarded([&] { return convertWide(handle, input, output, consumed, true, divideMode); });
}

KVX_API void KVX_CDECL KVX_DividedTextFreeA(KVX_DIVTEXTA* list) {
    guardedVoid([&] { LNG2_freeDivTextA(reinterpret_cast<Lng2DivText*>(list)); });
}

KVX_API void KVX_CDECL KVX_DividedTextFreeW(KVX_DIVTEXTW* list) {
    guardedVoid([&] { LNG2_freeDivTextW(reinterpret_cast<Lng2DivTextW*>(list)); });
}

KVX_API uint32_t KVX_CDECL KVX_PhonemeConvVX2JEITA(const char* phonetic, char** jeita) {
    return guarded([&]() -> uint32_t {
        if (jeita != nullptr) *jeita = nullptr;
        if (phonetic == nullptr || jeita == nullptr) return failWith(KVXERR_INVALPARAM);
        return failWith(KVXERR_UNEXPECTED);  // the notation converter is not linked yet
    });
}

KVX_API uint32_t KVX_CDECL KVX_PhonemeConvJEITA2VX(const char* jeita, char** phonetic) {
    return guarded([&]() -> uint32_t {
        if (phonetic != nullptr) *phonetic = nullptr;
        if (jeita == nullptr || phonetic == nullptr) return failWith(KVXERR_INVALPARAM);
        return failWith(KVXERR_UNEXPECTED);  // the notation converter is not linked yet
    });
}

KVX_API int32_t KVX_CDECL KVX_PhonemeConvFree(char* result) {
    // Nothing can have been handed out yet; a null result is what the converter accepts.
    return result == nullptr ? 0 : -1;
}

KVX_API uint32_t KVX_CDECL KVX_getNumericMode(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&] { return getMode(handle, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_getSignMode(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&] { return getMode(handle, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_getSeparateMode(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&] { return getMode(handle, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_getTextCommandMode(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&] { return getMode(handle, mode); });
}

KVX_API uint32_t KVX_CDECL KVX_setNumericMode(KVX_HANDLE handle, int32_t mode) {
    // The value is checked with the component, under its lock.
    (void)mode;
    return guarded([&] { return setMode(handle, true); });
}

KVX_API uint32_t KVX_CDECL KVX_setSignMode(KVX_HANDLE handle, int32_t mode) {
    return guarded([&] { return setMode(handle, mode >= 0 && mode <= 2); });
}

KVX_API uint32_t KVX_CDECL KVX_setSeparateMode(KVX_HANDLE handle, int32_t mode) {
    return guarded([&] {
        bool valid = mode >= 0 && mode < 512 && !((mode & 1) != 0 && (mode & 0x1FE) != 0);
        return setMode(handle, valid);
    });
}

KVX_API uint32_t KVX_CDECL KVX_setTextCommandMode(KVX_HANDLE handle, int32_t mode) {
    return guarded([&] { return setMode(handle, mode >= 0 && mode <= 2); });
}

KVX_API uint32_t KVX_CDECL KVX_getDictStatusA(KVX_HANDLE handle, KVX_DICSTATUSA* status,
                                              uint32_t size) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (status == nullptr || size < KVX_DICSTATUS_SIZE) return failWith(KVXERR_INVALPARAM);
        return dictionaryStatus(handle);
    });
}

KVX_API uint32_t KVX_CDECL KVX_getDictStatusW(KVX_HANDLE handle, KVX_DICSTATUSW* status) {
    return guarded([&]() -> uint32_t {
        if (status == nullptr) return failWith(KVXERR_INVALPARAM);
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return dictionaryStatus(handle);
    });
}

}  // extern "C"
