// The UTF-16 forms: conversion of paths, text, results and divided-text lists.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kvxlang/api/handle.h"
#include "kvxlang/api/process_heap.h"
#include "kvxlang/api/wide_text.h"
#include "lng_test_support.h"

namespace {

using lngtest::HandleTest;
using lngtest::TempFile;
using lngtest::utf16;

// LNG2_createW converts each UTF-16 path of the W set and writes the failure mask back into the
// caller's own set, so failed is read from set itself. The same copy-back is checked for
// LNG2_changeUserDicW, and an all-null set must fail.
TEST(Wide, CreateConvertsPathsAndCopiesFailuresBack) {
    lngtest::BasicSystemDictionary system;
    TempFile user(lngtest::kEmptyUserDictionary);
    const std::u16string systemPath = utf16(system.path());
    const std::u16string userPath = utf16(user.path());
    const std::u16string missing = utf16(lngtest::missingPath());
    Lng2DictionarySetW set{};
    set.systemPath = systemPath.c_str();
    set.userPath[0] = u"";
    set.userPath[1] = missing.c_str();
    set.userPath[2] = userPath.c_str();
    // reserved holds a non-zero value and creation still succeeds, so the field is not checked as
    // a precondition.
    set.reserved = 0x1234;
    LNG2_HANDLE handle = nullptr;
    ASSERT_EQ(LNG2_createW(&handle, &set, 0), 0);
    // A single bit, value 4, is set and a single user dictionary loads out of the three slots,
    // where one slot is empty and one names a missing file.
    EXPECT_EQ(set.failed, 1u << 2);
    EXPECT_TRUE(handle->systemDictionaryLoaded);
    EXPECT_EQ(handle->userDictionaries.size(), 1u);

    // Slot numbers pass through the conversion of a changed set.
    Lng2DictionarySetW change{};
    // These are small integers in place of pointers; the return of 0 shows the call does not read
    // them as UTF-16 text.
    change.userPath[0] = reinterpret_cast<const LNG2_WCHAR*>(1);
    change.userPath[1] = reinterpret_cast<const LNG2_WCHAR*>(2);
    EXPECT_EQ(LNG2_changeUserDicW(handle, &change), 0);
    // The change set gets the same mask written back as creation did, and the dictionary count
    // stays at one.
    EXPECT_EQ(change.failed, 1u << 2);
    EXPECT_EQ(handle->userDictionaries.size(), 1u);
    LNG2_destroy(handle);

    Lng2DictionarySetW empty{};
    // handle still holds the destroyed pointer here, so the null check proves that a failed create
    // overwrites its output.
    EXPECT_EQ(LNG2_createW(&handle, &empty, 0), LNG2RET_OPENFILE);
    EXPECT_EQ(handle, nullptr);
}

// A path is converted exactly or refused: a character without a Shift_JIS form must not turn
// into "?" (or a look-alike) and open another file.
TEST(Wide, PathsWithoutAnExactShiftJisFormAreRefused) {
    lngtest::BasicSystemDictionary system;
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("kvx-wide-paths-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "?.dic") << "dictionary";  // what a substituted name would open
    std::ofstream(directory / "e.dic") << "dictionary";  // and a best-fit one
    const std::u16string systemPath = utf16(system.path());
    // Each path differs from an existing file only by a character that a lossy conversion would
    // replace.
    const std::u16string kPaths[] = {
        utf16(directory.string()) + u"/\u00e9.dic",      // é: best fit would give "e", default "?"
        utf16(directory.string()) + u"/\U0001F600.dic",  // a character outside the BMP
        utf16(directory.string()) + u"/\xD83D.dic",      // a lone high surrogate
    };
    for (const std::u16string& path : kPaths) {
        Lng2DictionarySetW set{};
        set.systemPath = path.c_str();
        LNG2_HANDLE handle = nullptr;
        // As the system path, each one is refused with LNG2RET_INVALPARAM and no handle is
        // produced.
        EXPECT_EQ(LNG2_createW(&handle, &set, 0), LNG2RET_INVALPARAM);
        EXPECT_EQ(handle, nullptr);

        set.systemPath = systemPath.c_str();
        set.userPath[0] = path.c_str();
        // The same refusal holds for a user path beside a valid system path.
        EXPECT_EQ(LNG2_createW(&handle, &set, 0), LNG2RET_INVALPARAM);
        set.userPath[0] = nullptr;
        // Clearing that slot lets the same set succeed, which ties the refusal to the path alone.
        ASSERT_EQ(LNG2_createW(&handle, &set, 0), 0);
        Lng2DictionarySetW change{};
        change.userPath[0] = path.c_str();
        // LNG2_changeUserDicW refuses the path too and leaves the handle with no user dictionary.
        EXPECT_EQ(LNG2_changeUserDicW(handle, &change), LNG2RET_INVALPARAM);
        EXPECT_EQ(handle->userDictionaries.size(), 0u);
        LNG2_destroy(handle);
    }
    std::filesystem::remove_all(directory);
}

TEST_F(HandleTest, AnalyzeWideConvertsTextAndLeavesItInPlace) {
    struct Case {
        std::u16string text;
        int32_t divisionMode;
        int32_t code;
    };
    // The empty text and the character without a Shift_JIS form still succeed; division mode 3 is
    // accepted while 4 is rejected.
    const Case kCases[] = {
        {u"", 0, 0},
        {u"あ", 0, 0},
        {u"x", 3, 0},
        {u"こんにちは。さようなら。", 0, 0},
        {u"\U0001F600。", 0, 0},  // no Shift_JIS form: read as a space
        {u"あ", 4, LNG2RET_INVALPARAM},
    };
    for (const Case& c : kCases) {
        // Sentinels in the result pointer, the length and the divided-list pointer show which
        // outputs the call writes; the length must come back untouched.
        Lng2AnalyzeRecordW record{c.text.c_str(), reinterpret_cast<LNG2_WCHAR*>(1), 1, 9, 1234};
        Lng2DivTextW* divided = reinterpret_cast<Lng2DivTextW*>(1);
        EXPECT_EQ(LNG2_analyzeW(handle_, &record, &divided, c.divisionMode), c.code);
        EXPECT_EQ(record.text, c.text.c_str()) << "the W form does not advance the text";
        EXPECT_EQ(record.resultLength, 1234u) << "the W form does not write the length";
        if (c.code == 0) {
            EXPECT_EQ(record.status, 0);
            EXPECT_NE(divided, reinterpret_cast<Lng2DivTextW*>(1));
            // Each output is checked for null before it is released through its own free function.
            if (record.result != nullptr) LNG2_freeMem(record.result);
            if (divided != nullptr) LNG2_freeDivTextW(divided);
        }
    }
}

// Lengths are UTF-16 bytes, two per code unit: "ab,cd" is five units, 10 bytes, so the comma ends
// no unit, while "ｶﾞ。x" stops after 。 at three units, 6 bytes. The emoji is a surrogate pair, 4
// bytes, so with 。 it gives 6.
TEST_F(HandleTest, FindAnalyzeUnitWideReportsUtf16Bytes) {
    struct Case {
        std::u16string text;
        uint32_t bytes;
    };
    const Case kCases[] = {
        {u"こんにちは。さようなら。", 12},
        {u"a", 2},
        {u"ab,cd", 10},
        {u"ｶﾞ。x", 6},
        // Characters without a Shift_JIS form are read as spaces, which end no unit, and count
        // in whole UTF-16 characters.
        {u"\U0001F600。x", 6},
        {u"\U0001F600\U0001F600ア。イ", 12},
        {u"a\xDC00。x", 6},  // a lone low surrogate
        {u"a\xD800", 4},     // a lone high surrogate at the end
    };
    for (const Case& c : kCases) {
        // The last field starts at 4 and must come back 0, unlike the W analyse call, which leaves
        // it alone.
        Lng2AnalyzeRecordW record{c.text.c_str(), nullptr, 1, 3, 4};
        uint32_t length = 0;
        EXPECT_EQ(LNG2_findAnalyzeUnitW(handle_, &record, &length), 0);
        EXPECT_EQ(length, c.bytes);
        EXPECT_EQ(record.status, 0);
        EXPECT_EQ(record.resultLength, 0u);
    }
    Lng2AnalyzeRecordW empty{u"", nullptr, 1, 3, 4};
    // For empty text the call succeeds but leaves length at its sentinel 55 instead of writing 0.
    uint32_t length = 55;
    EXPECT_EQ(LNG2_findAnalyzeUnitW(handle_, &empty, &length), 0);
    EXPECT_EQ(length, 55u);
}

// toWideList converts a narrow list node by node, keeping each kind, and stops before the first
// node whose text does not convert; the narrow list stays with the caller and is freed separately.
TEST(Wide, ListConversionStopsAtTheFirstNodeThatDoesNotConvert) {
    const char* kTexts[] = {"\x82\xA0", "AB", "\x81\x20", "C"};  // the third is not Shift_JIS
    Lng2DivText* head = nullptr;
    Lng2DivText** tail = &head;
    uint32_t kind = 0;
    for (const char* text : kTexts) {
        // Nodes and their texts come from the process heap, so LNG2_freeDivTextA can release the
        // whole list.
        auto* node = static_cast<Lng2DivText*>(kvxlang::processHeapAlloc(sizeof(Lng2DivText)));
        node->text = kvxlang::processHeapCopy(text, std::strlen(text));
        node->kind = kind++;
        *tail = node;
        tail = &node->next;
    }
    Lng2DivTextW* wide = kvxlang::toWideList(head);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide->text), u"あ");
    EXPECT_EQ(wide->kind, 0u);
    ASSERT_NE(wide->next, nullptr);
    EXPECT_EQ(std::u16string(wide->next->text), u"AB");
    EXPECT_EQ(wide->next->kind, 1u);
    EXPECT_EQ(wide->next->next, nullptr);
    LNG2_freeDivTextW(wide);
    LNG2_freeDivTextA(head);
    // A null list converts to null.
    EXPECT_EQ(kvxlang::toWideList(nullptr), nullptr);
}

TEST(Wide, TextConversionHandlesEmptyAndShortStrings) {
    std::string out = "junk";
    // Null input counts as success and clears out, replacing its earlier contents.
    EXPECT_TRUE(kvxlang::toShiftJis(nullptr, &out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(kvxlang::toShiftJis(u"a", &out));
    EXPECT_EQ(out, "a");
    EXPECT_TRUE(kvxlang::toShiftJis(u"あ", &out));
    EXPECT_EQ(out, "\x82\xA0");
    // Even empty text yields a terminated buffer on the process heap, released with LNG2_freeMem.
    LNG2_WCHAR* empty = kvxlang::toWideOnProcessHeap("", 0, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    LNG2_freeMem(empty);
    // Three bytes give two wide characters: the two-byte character counts once and x once.
    EXPECT_EQ(kvxlang::wideLengthOf("\x82\xA0x", 3), 2);
}

}  // namespace
