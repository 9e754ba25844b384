// The UTF-16 exports over arbitrary UTF-16: text and phonetic input of the conversion exports,
// piece by piece as a host feeds them, the linguistic library's analysis and unit search, and
// paths. Every consumed count and unit length must end on a whole character of the caller's
// text (never between the two halves of a surrogate pair) and stay inside it.
//
// Input: byte 0 options, the rest UTF-16 little-endian units.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvxapi/kvxapi.h"
#include "kvxlang/kvxlang.h"
#include "kvxwave/kvxwave.h"
#include "platform/win32.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const char kDictionary[] = KVX_TEST_DICTIONARY_DIR "/system_basic.dic";

KVX_HANDLE createEngine() {
    KVX_CREATEPARAMA param = {};
    param.components = KVXCOMP_LINGUISTIC;
    param.systemDictionary = kDictionary;
    KVX_HANDLE handle = nullptr;
    check(KVX_createA(&handle, &param) == 0);
    return handle;
}

LNG2_HANDLE createLinguistic() {
    Lng2DictionarySet set{};
    set.systemPath = kDictionary;
    LNG2_HANDLE handle = nullptr;
    check(LNG2_createA(&handle, &set, 0) == 0);
    return handle;
}

// True when `units` code units from the start end on a character boundary of the text.
bool onBoundary(const std::u16string& text, size_t units) {
    if (units > text.size()) return false;
    if (units == 0 || units == text.size()) return true;
    const bool high = text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF;
    const bool low = text[units] >= 0xDC00 && text[units] <= 0xDFFF;
    return !(high && low);
}

void convertInPieces(KVX_HANDLE engine, std::u16string text, uint8_t options) {
    const uint32_t kind = KVXSRC_MEMORY | ((options & 1) ? KVXKIND_PHONETIC : KVXKIND_TEXT);
    const uint32_t attributes = (options & 2) ? KVXATTR_TAIL : KVXATTR_HEAD;
    const bool divided = (options & 4) != 0;
    size_t offset = 0;
    for (int pieces = 0; pieces < 1024 && offset < text.size(); ++pieces) {
        KVX_TEXTBUFFERW input = {reinterpret_cast<KVX_WCHAR*>(&text[offset]),
                                 static_cast<uint32_t>(2 * (text.size() - offset)), attributes,
                                 kind};
        KVX_TEXTBUFFERW output = {};
        KVX_DIVTEXTW* list = nullptr;
        uint32_t consumed = 0;
        const uint32_t status =
            divided ? KVX_PhonemeConvertW(engine, &input, &output, &consumed, &list, 0)
                    : KVX_convertToPhoneticStringW(engine, &input, &output, &consumed);
        if (status != 0) {
            check(output.data == nullptr && list == nullptr);
            return;
        }
        check(consumed % 2 == 0 && consumed <= input.length);
        const std::u16string rest = text.substr(offset);
        check(onBoundary(rest, consumed / 2));
        if (output.data != nullptr) HeapFree(GetProcessHeap(), 0, output.data);
        KVX_DividedTextFreeW(list);
        if (consumed == 0) return;
        offset += consumed / 2;
    }
}

void analyzeWide(LNG2_HANDLE handle, const std::u16string& text, uint8_t options) {
    const uint16_t mode = static_cast<uint16_t>(1 + (options >> 3) % 3);
    Lng2AnalyzeRecordW find{text.c_str(), nullptr, mode, 0, 0};
    uint32_t length = 0;
    if (LNG2_findAnalyzeUnitW(handle, &find, &length) == 0) {
        check(length % 2 == 0);
        const std::u16string terminated(text.c_str());
        check(onBoundary(terminated, length / 2));
    }
    Lng2AnalyzeRecordW record{text.c_str(), nullptr, mode, 0, 0};
    Lng2DivTextW* list = nullptr;
    LNG2_analyzeW(handle, &record, (options & 0x40) ? &list : nullptr, 0);
    check(record.text == text.c_str());
    LNG2_freeMem(record.result);
    LNG2_freeDivTextW(list);
}

// Paths: a path without an exact Shift_JIS form must never open another file. The names lie
// in a directory that does not exist (separators are taken out, so none leaves it), and only
// dictionaries that are never created are named.
void openPaths(const std::u16string& text) {
    std::u16string name(text.c_str());
    for (char16_t& c : name) {
        if (c == u'/' || c == u'\\') c = u'_';
    }
    const std::u16string path = u"/nonexistent-kvx-fuzz/" + name;
    Lng2DictionarySetW set{};
    set.systemPath = reinterpret_cast<const LNG2_WCHAR*>(path.c_str());
    LNG2_HANDLE handle = nullptr;
    check(LNG2_createW(&handle, &set, 0) != 0 && handle == nullptr);
    SYT2_HANDLE synth = nullptr;
    check(SYT2_createW(&synth, reinterpret_cast<const SYT2_WCHAR*>(path.c_str())) != 0);
    KVX_TEXTBUFFERW input = {reinterpret_cast<KVX_WCHAR*>(const_cast<char16_t*>(path.c_str())),
                             static_cast<uint32_t>(2 * path.size()), KVXATTR_TAIL,
                             KVXSRC_FILE | KVXKIND_TEXT};
    KVX_TEXTBUFFERW output = {};
    uint32_t consumed = 0;
    static KVX_HANDLE engine = createEngine();
    check(KVX_convertToPhoneticStringW(engine, &input, &output, &consumed) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KVX_HANDLE engine = createEngine();
    static LNG2_HANDLE linguistic = createLinguistic();
    if (size < 1) return 0;
    const uint8_t options = data[0];
    std::u16string text((size - 1) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
    }
    convertInPieces(engine, text, options);
    analyzeWide(linguistic, text, options);
    if (options & 0x80) openPaths(text);
    return 0;
}
