#include "kvxapi/framework/text_conversion.h"

#include <climits>
#include <cstring>
#include <string>

#include "kvxapi/kvxapi.h"
#include "platform/engine_text.h"

namespace kvx::api {
namespace {

constexpr UINT kShiftJis = 932;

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
    platform::toEngineShiftJis(text, chars, &converted, origins);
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
