// Creation and destruction of handles, the user dictionary set, the argument checks of every
// entry point, error names and the release of handed-out memory.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "kvxlang/api/handle.h"
#include "kvxlang/api/process_heap.h"
#include "lng_test_support.h"

namespace {

using lngtest::HandleTest;
using lngtest::TempFile;

const char* slot(uintptr_t n) {
    return reinterpret_cast<const char*>(n);
}

TEST(Create, DictionarySetDecidesWhetherAHandleOpens) {
    lngtest::BasicSystemDictionary system;
    TempFile user(lngtest::kEmptyUserDictionary);
    TempFile notADictionary("not a dictionary");
    const std::string missing = lngtest::missingPath();
    std::filesystem::path directory = std::filesystem::temp_directory_path();
    struct Case {
        const char* name;
        const char* systemPath;
        const char* user0;
        const char* user1;
        int32_t code;
        uint16_t failed;
        bool systemLoaded;
    };
    const Case kCases[] = {
        {"empty set", nullptr, nullptr, nullptr, LNG2RET_OPENFILE, 0, false},
        {"empty strings", "", "", nullptr, LNG2RET_OPENFILE, 0, false},
        {"system only", system.path(), nullptr, nullptr, 0, 0, true},
        {"missing system, valid user", missing.c_str(), user.path(), nullptr, 0, 1, false},
        {"directory as system", directory.c_str(), user.path(), nullptr, 0, 1, false},
        {"system file that is no dictionary", notADictionary.path(), user.path(), nullptr, 0, 1,
         false},
        {"missing user", system.path(), nullptr, missing.c_str(), 0, 1u << 2, true},
        {"nothing opens", missing.c_str(), missing.c_str(), nullptr, LNG2RET_OPENFILE, 0x3, false},
        {"slot number has no meaning at creation", system.path(), slot(1), nullptr, 0, 1u << 1,
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Lng2DictionarySet set{};
        set.systemPath = c.systemPath;
        set.userPath[0] = c.user0;
        set.userPath[1] = c.user1;
        set.failed = 0xFFFF;  // cleared on entry
        LNG2_HANDLE handle = reinterpret_cast<LNG2_HANDLE>(1);
        EXPECT_EQ(LNG2_createA(&handle, &set, 0), c.code);
        EXPECT_EQ(set.failed, c.failed);
        if (c.code != 0) {
            EXPECT_EQ(handle, nullptr);
            continue;
        }
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(handle->initialised);
        EXPECT_EQ(handle->systemDictionaryLoaded, c.systemLoaded);
        EXPECT_NE(handle->nested, nullptr);
        EXPECT_EQ(handle->nested->nested, nullptr) << "a nested handle has no nested handle";
        EXPECT_EQ(LNG2_destroy(handle), 0);
    }
}

TEST(Create, WithoutSystemDictionaryAnalysisAnswersOpenFile) {
    TempFile user(lngtest::kEmptyUserDictionary);
    const std::string missing = lngtest::missingPath();
    Lng2DictionarySet set{};
    set.systemPath = missing.c_str();
    set.userPath[0] = user.path();
    LNG2_HANDLE handle = nullptr;
    ASSERT_EQ(LNG2_createA(&handle, &set, 0), 0);
    EXPECT_EQ(set.failed, 1);

    const std::string text = lngtest::sjis("こんにちは。");
    Lng2AnalyzeRecord record{text.c_str(), nullptr, 1, 0, 0};
    EXPECT_EQ(LNG2_analyzeA(handle, &record, nullptr, 0), LNG2RET_OPENFILE);
    EXPECT_EQ(record.text, text.c_str());
    Lng2AnalyzeRecord empty{"", nullptr, 1, 0, 0};
    EXPECT_EQ(LNG2_analyzeA(handle, &empty, nullptr, 0), 0);
    LNG2_destroy(handle);
}

TEST(Create, NestedFlagMakesAHandleWithoutNestedHandle) {
    lngtest::BasicSystemDictionary system;
    Lng2DictionarySet set{};
    set.systemPath = system.path();
    LNG2_HANDLE handle = nullptr;
    ASSERT_EQ(LNG2_createA(&handle, &set, 1), 0);
    EXPECT_EQ(handle->nested, nullptr);
    LNG2_destroy(handle);
}

TEST(ChangeUserDic, SlotsReferToTheCurrentListAndTotalFailureKeepsIt) {
    lngtest::BasicSystemDictionary system;
    TempFile first(lngtest::kEmptyUserDictionary), second(lngtest::kEmptyUserDictionary);
    const std::string missing = lngtest::missingPath();
    Lng2DictionarySet set{};
    set.systemPath = system.path();
    set.userPath[0] = first.path();
    set.userPath[1] = second.path();
    LNG2_HANDLE handle = nullptr;
    ASSERT_EQ(LNG2_createA(&handle, &set, 0), 0);
    auto slotPath = [&](size_t n) {
        auto d = handle->userDictionaries.slot(n);
        return d ? std::filesystem::path(d->fullPath()).filename().string() : std::string();
    };
    const std::string firstName = std::filesystem::path(first.path()).filename().string();
    const std::string secondName = std::filesystem::path(second.path()).filename().string();

    // Swap the two by slot number; an empty slot fails its member only.
    Lng2DictionarySet change{};
    change.systemPath = "ignored";
    change.userPath[0] = slot(2);
    change.userPath[2] = slot(1);
    change.userPath[4] = slot(9);
    ASSERT_EQ(LNG2_changeUserDicA(handle, &change), 0);
    EXPECT_EQ(change.failed, 1u << 5);
    ASSERT_EQ(handle->userDictionaries.size(), 2u);
    EXPECT_EQ(slotPath(1), secondName);
    EXPECT_EQ(slotPath(2), firstName);

    // Nothing opens: the old list stays.
    Lng2DictionarySet broken{};
    broken.userPath[3] = missing.c_str();
    broken.userPath[4] = slot(7);
    EXPECT_EQ(LNG2_changeUserDicA(handle, &broken), LNG2RET_OPENFILE);
    EXPECT_EQ(broken.failed, (1u << 4) | (1u << 5));
    EXPECT_EQ(handle->userDictionaries.size(), 2u);
    EXPECT_EQ(slotPath(1), secondName);

    // An all-empty set leaves no user dictionaries; the system dictionary stays.
    Lng2DictionarySet none{};
    none.userPath[0] = "";
    EXPECT_EQ(LNG2_changeUserDicA(handle, &none), 0);
    EXPECT_EQ(handle->userDictionaries.size(), 0u);
    EXPECT_TRUE(handle->systemDictionaryLoaded);
    LNG2_destroy(handle);
}

TEST_F(HandleTest, NullArgumentsGetTheirCodes) {
    Lng2DictionarySet set{};
    Lng2DictionarySetW setW{};
    Lng2AnalyzeRecord record{};
    Lng2AnalyzeRecordW recordW{};
    Lng2WordRecord word{};
    Lng2WordRecordW wordW{};
    uint32_t length = 0;
    int32_t value = 0;
    LNG2_HANDLE out = nullptr;
    LNG2_HANDLE h = handle_;
    struct Case {
        const char* name;
        int32_t got;
        int32_t expected;
    };
    const Case kCases[] = {
        {"createA out", LNG2_createA(nullptr, &set, 0), LNG2RET_INVALPARAM},
        {"createA set", LNG2_createA(&out, nullptr, 0), LNG2RET_INVALPARAM},
        {"createW out", LNG2_createW(nullptr, &setW, 0), LNG2RET_INVALPARAM},
        {"createW set", LNG2_createW(&out, nullptr, 0), LNG2RET_INVALPARAM},
        {"destroy", LNG2_destroy(nullptr), LNG2RET_INIT},
        {"reset", LNG2_reset(nullptr), LNG2RET_INIT},
        {"analyzeA handle", LNG2_analyzeA(nullptr, &record, nullptr, 0), LNG2RET_INIT},
        {"analyzeA record", LNG2_analyzeA(h, nullptr, nullptr, 0), LNG2RET_INVALPARAM},
        {"analyzeW handle", LNG2_analyzeW(nullptr, &recordW, nullptr, 0), LNG2RET_INIT},
        {"analyzeW record", LNG2_analyzeW(h, nullptr, nullptr, 0), LNG2RET_INVALPARAM},
        {"findA handle", LNG2_findAnalyzeUnitA(nullptr, &record, &length), LNG2RET_INIT},
        {"findA record", LNG2_findAnalyzeUnitA(h, nullptr, &length), LNG2RET_INVALPARAM},
        {"findA length", LNG2_findAnalyzeUnitA(h, &record, nullptr), LNG2RET_INVALPARAM},
        {"findW handle", LNG2_findAnalyzeUnitW(nullptr, &recordW, &length), LNG2RET_INVALPARAM},
        {"findW record", LNG2_findAnalyzeUnitW(h, nullptr, &length), LNG2RET_INVALPARAM},
        {"findW length", LNG2_findAnalyzeUnitW(h, &recordW, nullptr), LNG2RET_INVALPARAM},
        {"changeA handle", LNG2_changeUserDicA(nullptr, &set), LNG2RET_INIT},
        {"changeA set", LNG2_changeUserDicA(h, nullptr), LNG2RET_INVALPARAM},
        {"changeW handle", LNG2_changeUserDicW(nullptr, &setW), LNG2RET_INIT},
        {"changeW set", LNG2_changeUserDicW(h, nullptr), LNG2RET_INVALPARAM},
        {"appendWordA handle", LNG2_appendWordA(nullptr, &word), LNG2RET_INIT},
        {"appendWordA record", LNG2_appendWordA(h, nullptr), LNG2RET_INVALPARAM},
        {"deleteWordA handle", LNG2_deleteWordA(nullptr, &word), LNG2RET_INIT},
        {"searchWordA record", LNG2_searchWordA(h, nullptr), LNG2RET_INVALPARAM},
        {"appendWordW handle", LNG2_appendWordW(nullptr, &wordW), LNG2RET_INIT},
        // The W word functions test the record before the handle.
        {"appendWordW both", LNG2_appendWordW(nullptr, nullptr), LNG2RET_INVALPARAM},
        {"deleteWordW both", LNG2_deleteWordW(nullptr, nullptr), LNG2RET_INVALPARAM},
        {"searchWordW both", LNG2_searchWordW(nullptr, nullptr), LNG2RET_INVALPARAM},
        {"getProperty handle", LNG2_getProperty(nullptr, 1, &value), LNG2RET_INIT},
        {"getProperty value", LNG2_getProperty(h, 1, nullptr), LNG2RET_INVALPARAM},
        {"setProperty handle", LNG2_setProperty(nullptr, 1, 1), LNG2RET_INIT},
        // The lexicon answers a missing handle as a bad argument.
        {"appendLexA handle", LNG2_appendLexiconWordA(nullptr, &word), LNG2RET_INVALPARAM},
        {"deleteLexA record", LNG2_deleteLexiconWordA(h, nullptr), LNG2RET_INVALPARAM},
        {"searchLexA handle", LNG2_searchLexiconWordA(nullptr, &word), LNG2RET_INVALPARAM},
        {"appendLexW handle", LNG2_appendLexiconWordW(nullptr, &wordW), LNG2RET_INVALPARAM},
        {"searchLexW record", LNG2_searchLexiconWordW(h, nullptr), LNG2RET_INVALPARAM},
        {"check text", LNG2_checkStringParam(nullptr, 1, &length), LNG2RET_INVALPARAM},
        {"check kind 0", LNG2_checkStringParam("A", 0, &length), LNG2RET_INVALPARAM},
        {"check kind 5", LNG2_checkStringParam("A", 5, &length), LNG2RET_INVALPARAM},
        {"check null count", LNG2_checkStringParam("A", 4, nullptr), 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST_F(HandleTest, WordCallsCheckTheDictionaryTheyName) {
    TempFile user(lngtest::kEmptyUserDictionary);
    const std::string missing = lngtest::missingPath();
    struct Case {
        const char* name;
        const char* dictionary;
        int32_t append, remove, search;
    };
    const Case kCases[] = {
        {"empty slot", slot(1), LNG2RET_OPENFILE, LNG2RET_OPENFILE, LNG2RET_OPENFILE},
        {"missing path", missing.c_str(), LNG2RET_WRITEFILE, LNG2RET_OPENFILE, LNG2RET_OPENFILE},
        // The reading is not Shift_JIS katakana: the word itself is refused.
        {"existing path", user.path(), LNG2RET_NOTKANA, LNG2RET_NOTKANA, 0},
        {"no dictionary", nullptr, LNG2RET_INVALPARAM, LNG2RET_INVALPARAM, LNG2RET_INVALPARAM},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Lng2WordRecord word{c.dictionary, "A", "エー", 1, 0, 7, reinterpret_cast<void*>(1)};
        EXPECT_EQ(LNG2_appendWordA(handle_, &word), c.append);
        EXPECT_EQ(LNG2_deleteWordA(handle_, &word), c.remove);
        EXPECT_EQ(LNG2_searchWordA(handle_, &word), c.search);
        if (c.search == 0) {
            EXPECT_EQ(word.hitCount, 0u);
            EXPECT_EQ(word.hits, nullptr);
        }
    }
    Lng2WordRecordW wordW{reinterpret_cast<const LNG2_WCHAR*>(3), "A", "エー", 1, 0, 0, nullptr};
    EXPECT_EQ(LNG2_searchWordW(handle_, &wordW), LNG2RET_OPENFILE);
    const std::u16string widePath = lngtest::utf16(user.path());
    wordW.dictionary = widePath.c_str();
    wordW.hitCount = 5;
    EXPECT_EQ(LNG2_searchWordW(handle_, &wordW), 0);
    EXPECT_EQ(wordW.hitCount, 0u);
}

TEST(ErrorNames, EveryCodeHasItsNameAndOthersAreUnknown) {
    struct Case {
        int32_t code;
        const char* name;
    };
    const Case kCases[] = {
        {0, "LNG2RET_NOERR"},
        {-1, "LNG2RET_UNKNOWN"},
        {-2, "LNG2RET_INIT"},
        {-4, "LNG2RET_OPENFILE"},
        {-17, "LNG2RET_CONSONANTMACRON"},
        {-21, "LNG2RET_INVALPARAM"},
        {-22, "LNG2RET_ANALYZING"},
        {-24, "LNG2RET_INVALPHONETIC"},
        {-25, "UNKNOWN"},
        {1, "UNKNOWN"},
        {INT32_MIN, "UNKNOWN"},
    };
    for (const Case& c : kCases) {
        EXPECT_STREQ(LNG2_getErrorStrA(c.code), c.name);
        const std::u16string wide = lngtest::utf16(c.name);
        EXPECT_EQ(std::u16string(LNG2_getErrorStrW(c.code)), wide);
    }
    for (int32_t code = 0; code >= -24; --code) {
        EXPECT_STRNE(LNG2_getErrorStrA(code), "UNKNOWN") << code;
    }
}

TEST(Memory, FreeDivTextIsOneEntryPointAndFreesWholeLists) {
    EXPECT_EQ(reinterpret_cast<void*>(&LNG2_freeDivTextA),
              reinterpret_cast<void*>(&LNG2_freeDivTextW));
    EXPECT_EQ(LNG2_freeDivTextA(nullptr), 0);
    EXPECT_EQ(LNG2_freeDivTextW(nullptr), 0);

    // A list built node by node on the process heap, as callers are allowed to build one.
    Lng2DivText* head = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* node = static_cast<Lng2DivText*>(kvxlang::processHeapAlloc(sizeof(Lng2DivText)));
        node->text = kvxlang::processHeapCopy("AB", 2);
        node->next = head;
        head = node;
    }
    EXPECT_EQ(LNG2_freeDivTextA(head), 0);  // the leak checker sees what is left

    EXPECT_EQ(LNG2_freeMem(nullptr), 0);
    EXPECT_NE(LNG2_freeMem(kvxlang::processHeapCopy("x", 1)), 0);
}

}  // namespace

namespace {

using lngtest::TempFile;

std::string readBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Create, AttachesTheSystemDictionaryReaderOrRefusesTheFile) {
    lngtest::BasicSystemDictionary basic;
    const std::string image = readBytes(basic.path());
    ASSERT_GT(image.size(), 24u);
    std::string otherTables = image;
    otherTables[16] = static_cast<char>(otherTables[16] ^ 0x5A);  // the tables' checksum
    std::string truncated = image.substr(0, 20);
    TempFile mismatched(otherTables), cut(truncated), user(lngtest::kEmptyUserDictionary);

    struct Case {
        const char* name;
        const char* path;
        bool loads;
    };
    const Case kCases[] = {
        {"compiled dictionary", basic.path(), true},
        {"stamped for other tables", mismatched.path(), false},
        {"cut short", cut.path(), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Lng2DictionarySet set{};
        set.systemPath = c.path;
        set.userPath[0] = user.path();
        LNG2_HANDLE handle = nullptr;
        ASSERT_EQ(LNG2_createA(&handle, &set, 0), 0);
        EXPECT_EQ(set.failed, c.loads ? 0 : 1);
        EXPECT_EQ(handle->systemDictionaryLoaded, c.loads);
        EXPECT_EQ(handle->systemDictionary.attached(), c.loads);
        if (c.loads) {
            // Each handle, the nested one too, has its own reader and fixed expressions.
            EXPECT_EQ(handle->systemDictionary.fixedExpressions().size(), 1u);
            EXPECT_TRUE(handle->nested->systemDictionary.attached());
            EXPECT_NE(&handle->nested->systemDictionary, &handle->systemDictionary);
        }
        LNG2_destroy(handle);
    }
}

}  // namespace
