// Analysis of arbitrary bytes: every analysis mode, unit-end selection and division mode, the
// unit search, the half-width result and the UTF-16 form, over one handle.
//
// Input: byte 0 unit-end selection, byte 1 option bits, the rest the text. The dictionary is a
// small one compiled by kvxdic when it is built. The text is also read a second time with each
// byte turned into a digit, a numeral, a counter or a separator, so that long digit strings and
// odd separators between them are tried far more often than random bytes would give them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvxlang/kvxlang.h"

namespace {

LNG2_HANDLE openHandle() {
#ifdef KVX_FUZZ_DICTIONARY
    // A small compiled dictionary, so that the lattice, tags and writer see real words.
    static const std::string path = KVX_FUZZ_DICTIONARY;
#else
    // The small dictionary that the build compiles from tests/fixtures.
    static const std::string path = KVX_TEST_DICTIONARY_DIR "/system_basic.dic";
#endif
    Lng2DictionarySet set{};
    set.systemPath = path.c_str();
    LNG2_HANDLE handle = nullptr;
    if (LNG2_createA(&handle, &set, 0) != 0) std::abort();
    return handle;
}

void analyzeAll(LNG2_HANDLE handle, const std::string& text, uint16_t mode, int32_t division,
                bool withList) {
    Lng2AnalyzeRecord record{text.c_str(), nullptr, mode, 0, 0};
    for (int calls = 0; calls < 4096 && *record.text != '\0'; ++calls) {
        const char* before = record.text;
        Lng2DivText* list = nullptr;
        const int32_t code = LNG2_analyzeA(handle, &record, withList ? &list : nullptr, division);
        LNG2_freeMem(record.result);
        if (record.text < before || record.text > text.c_str() + text.size()) std::abort();
        // The pieces of a successful call hold exactly the text it consumed.
        std::string joined;
        for (const Lng2DivText* n = list; n != nullptr; n = n->next) {
            if (n->text == nullptr || n->kind > 3) std::abort();
            joined += n->text;
        }
        LNG2_freeDivTextA(list);
        if (code == 0 && withList && division >= 1 && division <= 3 &&
            joined != std::string(before, static_cast<size_t>(record.text - before))) {
            std::abort();
        }
        if (code != 0 || record.text == before) break;
    }
}

// Shift_JIS digits, numerals, counters and separators, chosen by a byte's low five bits (€ is
// the engine's code for it in the user-defined area, which the lattice reads like ＄).
// clang-format off
const char* const kNumberPieces[32] = {
    "\x82\x4F", "\x82\x50", "\x82\x51", "\x82\x53", "\x82\x57", "\x82\x58",  // ０１２４８９
    "\x81\x44", "\x81\x43", "\x81\x7C", "\x81\x46", "\x81\x5E", "\x81\x45",  // ．，－：／・
    "\x81\x8F", "\xF0\x40", "\x81\x93", "\x81\x40", "\x81\x69", "\x81\x6A",  // ￥€％　（）
    "\x8F\x5C", "\x95\x53", "\x90\xE7", "\x96\x9C", "\x89\xAD",                  // 十百千万億
    "\x90\x6C", "\x82\xC2", "\x93\xFA", "\x96\x7B", "\x95\xAA",                  // 人つ日本分
    "\x93\x64\x98\x62", "\x81\x5A", "\x88\xEA", "\x81\x60",                      // 電話〇一～
};
// clang-format on

std::string numberText(const std::string& bytes) {
    std::string out;
    for (char b : bytes) out += kNumberPieces[static_cast<uint8_t>(b) & 31];
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LNG2_HANDLE handle = openHandle();
    if (size < 2) return 0;
    const int32_t selection = data[0];
    const uint8_t options = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);  // may hold NULs

    LNG2_setProperty(handle, LNG2PROP_SEPARATEMODE, selection);
    LNG2_setProperty(handle, LNG2PROP_TEXTCOMMAND, options & 1);
    LNG2_setProperty(handle, LNG2PROP_HALFWIDTH, (options & 2) ? 1 : 2);
    LNG2_setProperty(handle, LNG2PROP_NUMERICMODE, 1 + (options >> 6) % 3);
    LNG2_setProperty(handle, LNG2PROP_SIGNMODE, (options & 0x80) ? 2 : 1);
    const int32_t division = (options >> 2) & 7;  // 4..7 are rejected with a list
    const bool withList = (options & 0x20) != 0;
    for (uint16_t mode = 0; mode <= 4; ++mode) analyzeAll(handle, text, mode, division, withList);
    analyzeAll(handle, numberText(text), 3, division, withList);

    Lng2AnalyzeRecord record{text.c_str(), nullptr, 1, 0, 0};
    uint32_t length = 0;
    if (LNG2_findAnalyzeUnitA(handle, &record, &length) == 0 && length > text.size()) std::abort();

    // The UTF-16 form over the same bytes taken as code units.
    std::u16string wide;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(text[i]) |
                                                    static_cast<uint8_t>(text[i + 1]) << 8);
        if (unit == 0) break;
        wide.push_back(unit);
    }
    Lng2AnalyzeRecordW recordW{wide.c_str(), nullptr, 3, 0, 0};
    Lng2DivTextW* listW = nullptr;
    LNG2_analyzeW(handle, &recordW, withList ? &listW : nullptr, division);
    LNG2_freeMem(recordW.result);
    LNG2_freeDivTextW(listW);
    LNG2_findAnalyzeUnitW(handle, &recordW, &length);
    LNG2_reset(handle);
    return 0;
}
