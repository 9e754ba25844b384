// The fifteen exported functions: argument checks, the handle's allocation on the process
// heap, and the boundary that no exception crosses.
#include <new>
#include <string>
#include <vector>

#include "kvxwave/api/bound_info.h"
#include "kvxwave/api/error_names.h"
#include "kvxwave/api/synth_handle.h"
#include "kvxwave/kvxwave.h"
#include "kvxwave/prosody/reading_unit.h"
#include "platform/win32.h"

using kvx::wave::api::SynthHandle;

namespace {

constexpr UINT kCodePage932 = 932;

SynthHandle* handleOf(SYT2_HANDLE handle) {
    return static_cast<SynthHandle*>(handle);
}

void destroyHandle(SynthHandle* handle) {
    handle->~SynthHandle();
    HeapFree(GetProcessHeap(), 0, handle);
}

// Runs an operation, turning an allocation failure into SYTERR_NOMEM.
template <typename F>
int32_t guarded(F&& operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return SYTERR_NOMEM;
    } catch (...) {
        return SYTERR_NOMEM;
    }
}

// UTF-16 text that is to be spoken, to code page 932. A character without a Shift_JIS form
// (a surrogate pair, a lone surrogate) becomes the full-width space, read as a plain separator
// without a pause; "?" would be read as a question mark, which ends a sentence.
std::string toSpokenCodePage932(const SYT2_WCHAR* text) {
    static const char kNoFormSubstitute[] = "\x81\x40";
    std::string out;
    const auto* units = reinterpret_cast<LPCWSTR>(text);
    for (size_t i = 0; units[i] != 0;) {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        const bool pair = high && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        const int count = pair ? 2 : 1;
        char bytes[8];
        int length = 0;
        if (pair || (!high && !low)) {
            BOOL usedDefault = FALSE;
            length = WideCharToMultiByte(kCodePage932, 0, units + i, count, bytes, sizeof bytes,
                                         nullptr, &usedDefault);
            if (usedDefault) length = 0;
        }
        if (length <= 0) {
            out.append(kNoFormSubstitute, 2);
        } else {
            out.append(bytes, static_cast<size_t>(length));
        }
        i += static_cast<size_t>(count);
    }
    return out;
}

// A UTF-16 path to code page 932; false when some character has no exact Shift_JIS form
// (a substitute would name another file) or the conversion fails.
bool pathToCodePage932(const SYT2_WCHAR* path, std::string* out) {
    const auto* wide = reinterpret_cast<LPCWSTR>(path);
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0,
                                          nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) return false;
    out->assign(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide, -1, &(*out)[0], bytes,
                            nullptr, &usedDefault) != bytes ||
        usedDefault) {
        return false;
    }
    out->resize(static_cast<size_t>(bytes) - 1);  // the terminator
    return true;
}

}  // namespace

extern "C" {

SYT2_API int32_t SYT2_CALL SYT2_createA(SYT2_HANDLE* handle, const char* path) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    void* memory = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(SynthHandle));
    if (memory == nullptr) return SYTERR_NOMEM;
    if (path == nullptr) {
        HeapFree(GetProcessHeap(), 0, memory);
        return SYT2RET_INVALPARAM;
    }
    SynthHandle* created = nullptr;
    const int32_t status = guarded([&] {
        created = new (memory) SynthHandle();
        return created->open(path);
    });
    if (status != 0) {
        if (created != nullptr) {
            destroyHandle(created);
        } else {
            HeapFree(GetProcessHeap(), 0, memory);
        }
        return status;
    }
    *handle = created;
    return 0;
}

SYT2_API int32_t SYT2_CALL SYT2_createW(SYT2_HANDLE* handle, const SYT2_WCHAR* path) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    if (path == nullptr || path[0] == 0) return SYT2RET_INVALPARAM;
    std::string narrow;
    try {
        if (!pathToCodePage932(path, &narrow)) return SYT2RET_INVALPARAM;
    } catch (...) {
        return SYT2RET_INVALPARAM;
    }
    return SYT2_createA(handle, narrow.c_str());
}

SYT2_API int32_t SYT2_CALL SYT2_destroy(SYT2_HANDLE handle) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    destroyHandle(handleOf(handle));
    return 0;
}

SYT2_API int32_t SYT2_CALL SYT2_prepareA(SYT2_HANDLE handle, const char* text, uint32_t length,
                                         int32_t markMode, const Lng2DivText* marks) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    if (text == nullptr) return SYT2RET_INVALPARAM;
    return guarded([&] { return handleOf(handle)->prepare(text, length, markMode, marks); });
}

SYT2_API int32_t SYT2_CALL SYT2_prepareW(SYT2_HANDLE handle, const SYT2_WCHAR* text,
                                         uint32_t length, int32_t markMode,
                                         const Lng2DivTextW* marks) {
    (void)length;  // the length of the converted string is used
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    if (text == nullptr) return SYT2RET_INVALPARAM;
    return guarded([&]() -> int32_t {
        const std::string narrow = toSpokenCodePage932(text);
        // The marks go into a temporary narrow list of the same layout.
        std::vector<std::string> texts;
        std::vector<Lng2DivText> nodes;
        for (const Lng2DivTextW* node = marks; node != nullptr; node = node->next) {
            if (node->text == nullptr) return SYTERR_NOMEM;
            texts.push_back(toSpokenCodePage932(node->text));
            nodes.push_back(Lng2DivText{nullptr, node->kind, nullptr});
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].text = &texts[i][0];
            nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
        }
        return handleOf(handle)->prepare(narrow.c_str(), 0, markMode,
                                         nodes.empty() ? nullptr : nodes.data());
    });
}

SYT2_API int32_t SYT2_CALL SYT2_generate(SYT2_HANDLE handle, void* buffer, uint32_t size,
                                         uint32_t* written, BoundInfo* bound) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    return guarded([&] {
        return handleOf(handle)->generate(static_cast<uint8_t*>(buffer), size, written, bound);
    });
}

SYT2_API int32_t SYT2_CALL SYT2_stop(SYT2_HANDLE handle) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    handleOf(handle)->stop();
    return 0;
}

SYT2_API const char* SYT2_CALL SYT2_getParagraph(const char* text, uint32_t length,
                                                 uint32_t* consumed) {
    const size_t end = text == nullptr ? 0
                                       : kvx::wave::prosody::findUnitEnd(
                                             reinterpret_cast<const uint8_t*>(text), length);
    if (consumed != nullptr) *consumed = static_cast<uint32_t>(end);
    return end == 0 ? nullptr : text + end;
}

SYT2_API void SYT2_CALL SYT2_freeBoundInfo(BoundInfo* bound) {
    kvx::wave::api::freeBoundInfo(bound);
}

SYT2_API int32_t SYT2_CALL SYT2_getProperty(SYT2_HANDLE handle, int32_t id, int32_t* value) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    if (value == nullptr) return SYT2RET_INVALPARAM;
    return handleOf(handle)->getInteger(id, value);
}

SYT2_API int32_t SYT2_CALL SYT2_setProperty(SYT2_HANDLE handle, int32_t id, int32_t value) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    return handleOf(handle)->setInteger(id, value);
}

SYT2_API int32_t SYT2_CALL SYT2_getProperty2(SYT2_HANDLE handle, int32_t id, double* value) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    if (value == nullptr) return SYT2RET_INVALPARAM;
    return handleOf(handle)->getReal(id, value);
}

SYT2_API int32_t SYT2_CALL SYT2_setProperty2(SYT2_HANDLE handle, int32_t id, double value) {
    if (handle == nullptr) return SYT2RET_INVALHANDLE;
    return handleOf(handle)->setReal(id, value);
}

SYT2_API const char* SYT2_CALL SYT2_getErrorStrA(int32_t status) {
    return kvx::wave::api::statusName(status);
}

SYT2_API const SYT2_WCHAR* SYT2_CALL SYT2_getErrorStrW(int32_t status) {
    return kvx::wave::api::statusNameWide(status);
}

}  // extern "C"
