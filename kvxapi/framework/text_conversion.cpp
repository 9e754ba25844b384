#include "kvxapi/framework/text_conversion.h"

#include <climits>
#include <cstring>
#include <string>

#include "kvxapi/kvxapi.h"

namespace kvx::api {
namespace {

constexpr UINT kShiftJis = 932;

// What stands for a character that has no Shift_JIS form: the full-width space.
constexpr char kNoFormSubstitute[] = "\x81\x40";

bool isHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool isSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

ProcessHeapPtr<char> convertWide(const WCHAR* text, size_t chars, DWORD flags, BOOL* usedDefault) {
    if (text == nullptr || chars == 0 || chars > INT_MAX) return nullptr;
    int count = static_cast<int>(chars);
    int bytes = WideCharToMultiByte(kShiftJis, flags, text, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return nullptr;
    ProcessHeapPtr<char> result = allocateOnProcessHeap<char>(static_cast<size_t>(bytes) + 1);
    if (!result) return nullptr;
    int written = WideCharToMultiByte(kShiftJis, flags, text, count, result.get(), bytes, nullptr,
                                      usedDefault);
    if (written <= 0) return nullptr;
    return result;
}

}  // namespace

size_t wideLength(const WCHAR* text) {
    size_t length = 0;
    if (text != nullptr) {
        while (text[length] != 0) ++length;
    }
    return length;
}

ProcessHeapPtr<char> wideToMultiByte(const WCHAR* text, size_t chars,
                                     std::vector<uint32_t>* origins) {
    if (origins != nullptr) origins->clear();
    if (text == nullptr || chars == 0 || chars > INT_MAX) return nullptr;
    std::string converted;
    converted.reserve(chars * 2);
    for (size_t i = 0; i < chars;) {
        // One character: a surrogate pair or a single unit.
        const bool pair = isHighSurrogate(text[i]) && i + 1 < chars && isLowSurrogate(text[i + 1]);
        const size_t units = pair ? 2 : 1;
        char bytes[8];
        int length = 0;
        if (pair || !isSurrogate(text[i])) {
            BOOL usedDefault = FALSE;
            length = WideCharToMultiByte(kShiftJis, 0, text + i, static_cast<int>(units), bytes,
                                         sizeof bytes, nullptr, &usedDefault);
            if (usedDefault) length = 0;
        }
        if (length <= 0) {
            std::memcpy(bytes, kNoFormSubstitute, sizeof kNoFormSubstitute - 1);
            length = sizeof kNoFormSubstitute - 1;
        }
        converted.append(bytes, static_cast<size_t>(length));
        if (origins != nullptr) origins->insert(origins->end(), length, static_cast<uint32_t>(i));
        i += units;
    }
    if (origins != nullptr) origins->push_back(static_cast<uint32_t>(chars));
    ProcessHeapPtr<char> result = allocateOnProcessHeap<char>(converted.size() + 1);
    if (!result) return nullptr;
    std::memcpy(result.get(), converted.data(), converted.size());
    result.get()[converted.size()] = '\0';
    return result;
}

ProcessHeapPtr<char> wideToMultiByte(const WCHAR* text) {
    return wideToMultiByte(text, wideLength(text));
}

uint32_t widePathToMultiByte(const WCHAR* path, ProcessHeapPtr<char>* result) {
    result->reset();
    size_t chars = wideLength(path);
    if (chars == 0) return 0;
    BOOL usedDefault = FALSE;
    ProcessHeapPtr<char> converted = convertWide(path, chars, WC_NO_BEST_FIT_CHARS, &usedDefault);
    if (!converted) return chars > INT_MAX ? KVXERR_INVALPARAM : KVXERR_NOMEM;
    if (usedDefault) return KVXERR_INVALPARAM;
    *result = std::move(converted);
    return 0;
}

ProcessHeapPtr<WCHAR> multiByteToWide(const char* text, size_t bytes) {
    if (text == nullptr || bytes == 0 || bytes > INT_MAX) return nullptr;
    int count = static_cast<int>(bytes);
    int chars = MultiByteToWideChar(kShiftJis, 0, text, count, nullptr, 0);
    if (chars <= 0) return nullptr;
    ProcessHeapPtr<WCHAR> result = allocateOnProcessHeap<WCHAR>(static_cast<size_t>(chars) + 1);
    if (!result) return nullptr;
    if (MultiByteToWideChar(kShiftJis, 0, text, count, result.get(), chars) <= 0) return nullptr;
    return result;
}

}  // namespace kvx::api
