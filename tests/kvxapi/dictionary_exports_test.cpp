// The user dictionary, word and lexicon exports over the real linguistic library: the
// argument checks and their codes, lists handed out in both forms, and words that change
// what the engine reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/linguistic_test_support.h"

namespace kvx::api::testing {
namespace {

std::string narrow(const std::u16string& wide) {
    const int n = WideCharToMultiByte(932, 0, reinterpret_cast<const WCHAR*>(wide.data()),
                                      static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(932, 0, reinterpret_cast<const WCHAR*>(wide.data()),
                        static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* slot(uintptr_t n) {
    return reinterpret_cast<const char*>(n);
}

class DictionaryExports : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(engine_.created(), 0u);
        dir_ = std::filesystem::temp_directory_path() /
               ("kvxapi_dicexports_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        user_ = (dir_ / "user.dic").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    KVX_HANDLE h() const { return engine_.handle(); }

    // The user dictionaries the engine holds, as the paths its slots 1..15 name: a search
    // through a slot succeeds only when the slot holds a dictionary, and the same word found
    // under a path tells which file it is.
    std::vector<std::string> userDictionaries(const std::vector<std::string>& candidates) {
        std::vector<std::string> out;
        for (uintptr_t n = 1; n <= KVX_USERDIC_MAX; ++n) {
            KVX_WORDA any = {nullptr, nullptr, 0};
            KVX_WORDLISTA* list = nullptr;
            int32_t count = 0;
            if (KVX_findWordA(h(), slot(n), &any, &list, &count) != 0) break;
            KVX_freeWordListA(list);
            // A marker word in the slot shows which candidate file it is.
            const std::string mark = "\x83\x7E";  // "ミ"
            KVX_WORDA marker = {mark.c_str(), mark.c_str(), 1};
            EXPECT_EQ(KVX_registWordA(h(), slot(n), &marker), 0u);
            for (const std::string& path : candidates) {
                if (readAll(path).find(mark) != std::string::npos) out.push_back(path);
            }
            EXPECT_EQ(KVX_eraseWordA(h(), slot(n), &marker), 0u);
        }
        return out;
    }
    std::string phonetic(const std::u16string& text) {
        const std::string sjis = narrow(text);
        KVX_TEXTBUFFERA input = textRecord(sjis, KVXATTR_TAIL);
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 0;
        EXPECT_EQ(KVX_convertToPhoneticStringA(h(), &input, &output, &consumed), 0u);
        std::string out = output.data != nullptr ? output.data : "";
        freeOutput(output);
        return out;
    }

    LinguisticEngine engine_{/*real=*/true};
    std::filesystem::path dir_;
    std::string user_;
};

TEST_F(DictionaryExports, ChangingTheUserDictionariesKeepsThoseThatOpened) {
    const char* paths[16] = {};
    int32_t status = -1;
    EXPECT_EQ(KVX_changeUserLngDicA(h(), 16, paths, &status), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_changeUserLngDicA(h(), 1, paths, nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_changeUserLngDicA(h(), 1, nullptr, &status), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_changeUserLngDicA(nullptr, 0, nullptr, &status), KVXERR_INVALHANDLE);

    const std::string failing = (dir_ / "missing" / "a.dic").string();
    paths[0] = failing.c_str();
    paths[1] = user_.c_str();
    ASSERT_EQ(KVX_changeUserLngDicA(h(), 2, paths, &status), 0u);
    EXPECT_EQ(status, 0x2);
    EXPECT_EQ(readAll(user_), "[LinguisticDictionary]\r\n") << "created when missing";
    EXPECT_EQ(userDictionaries({user_}), std::vector<std::string>{user_});

    ASSERT_EQ(KVX_changeUserLngDicA(h(), 0, nullptr, &status), 0u);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(userDictionaries({user_}).empty());

    // The W form converts its paths; null paths are refused even with no path wanted.
    const std::u16string widePath(user_.begin(), user_.end());
    const KVX_WCHAR* widePaths[] = {widePath.c_str()};
    EXPECT_EQ(KVX_changeUserLngDicW(h(), 0, nullptr, &status), KVXERR_INVALPARAM);
    ASSERT_EQ(KVX_changeUserLngDicW(h(), 1, widePaths, &status), 0u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(userDictionaries({user_}), std::vector<std::string>{user_});
}

TEST_F(DictionaryExports, WordsAreRegisteredFoundAndErasedWithTheirCodes) {
    const char* paths[] = {user_.c_str()};
    int32_t status = 0;
    ASSERT_EQ(KVX_changeUserLngDicA(h(), 1, paths, &status), 0u);
    const std::string kaku = narrow(u"書く"), kakuReading = narrow(u"カク");
    KVX_WORDA word = {kaku.c_str(), kakuReading.c_str(), 11};

    struct Case {
        const char* name;
        uint32_t got, expected;
    };
    KVX_WORDA class17 = {kaku.c_str(), kakuReading.c_str(), 17};
    const std::string badReading = narrow(u"’カク");
    KVX_WORDA accentFirst = {kaku.c_str(), badReading.c_str(), 11};
    const Case kCases[] = {
        {"class 17", KVX_registWordA(h(), slot(1), &class17), KVXERR_KIND},
        {"dictionary 0", KVX_registWordA(h(), nullptr, &word), KVXERR_INVALPARAM},
        {"no word", KVX_registWordA(h(), slot(1), nullptr), KVXERR_INVALPARAM},
        {"no handle", KVX_registWordA(nullptr, slot(1), &word), KVXERR_INVALHANDLE},
        {"empty slot", KVX_registWordA(h(), slot(2), &word), KVXERR_DICOPEN},
        {"bad accent", KVX_registWordA(h(), slot(1), &accentFirst), KVXERR_READING},
        {"erase a missing word", KVX_eraseWordA(h(), slot(1), &word), KVXERR_NOTFOUND},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_EQ(readAll(user_), "[LinguisticDictionary]\r\n");

    ASSERT_EQ(KVX_registWordA(h(), slot(1), &word), 0u);
    EXPECT_EQ(readAll(user_), "[LinguisticDictionary]\r\n" + narrow(u"書く,カク,11") + "\r\n");
    EXPECT_EQ(KVX_registWordA(h(), user_.c_str(), &word), KVXERR_ALREADYREG);

    const std::string key = narrow(u"書");
    KVX_WORDA search = {key.c_str(), nullptr, 0};
    KVX_WORDLISTA* list = nullptr;
    int32_t count = -1;
    ASSERT_EQ(KVX_findWordA(h(), slot(1), &search, &list, &count), 0u);
    ASSERT_EQ(count, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list->surface), kaku);
    EXPECT_EQ(std::string(list->reading), kakuReading);
    EXPECT_EQ(list->wordClass, 11u);
    EXPECT_EQ(list->next, nullptr);
    KVX_freeWordListA(list);

    const std::string other = narrow(u"読");
    KVX_WORDA nothing = {other.c_str(), nullptr, 0};
    list = reinterpret_cast<KVX_WORDLISTA*>(1);
    ASSERT_EQ(KVX_findWordA(h(), slot(1), &nothing, &list, &count), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    // The W forms: a path in UTF-16, the word converted, the list handed back in UTF-16.
    const std::u16string widePath(user_.begin(), user_.end());
    const KVX_WORDW wideKey = {u"書", nullptr, 0};
    KVX_WORDLISTW* wideList = nullptr;
    ASSERT_EQ(KVX_findWordW(h(), widePath.c_str(), &wideKey, &wideList, &count), 0u);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(wideList->surface), u"書く");
    EXPECT_EQ(std::u16string(wideList->reading), u"カク");
    EXPECT_EQ(wideList->wordClass, 11u);
    KVX_LexiconFreeW(wideList);
    const KVX_WORDW wideWord = {u"書く", u"カク", 11};
    EXPECT_EQ(KVX_eraseWordW(h(), reinterpret_cast<const KVX_WCHAR*>(1), &wideWord), 0u);
    EXPECT_EQ(KVX_eraseWordW(h(), widePath.c_str(), &wideWord), KVXERR_NOTFOUND);
    EXPECT_EQ(KVX_registWordW(h(), widePath.c_str(), nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(readAll(user_), "[LinguisticDictionary]\r\n");
}

TEST_F(DictionaryExports, TheLexiconNeedsNoUserDictionary) {
    const KVX_WORDW word = {u"東京", u"トーキョー", 1};
    EXPECT_EQ(KVX_LexiconAddW(h(), &word), 0u);
    EXPECT_EQ(KVX_LexiconAddW(h(), &word), KVXERR_ALREADYREG);
    const KVX_WORDW bad = {u"東京", u"トーキョー", 17};
    EXPECT_EQ(KVX_LexiconAddW(h(), &bad), KVXERR_KIND);
    EXPECT_EQ(KVX_LexiconAddW(h(), nullptr), KVXERR_INVALPARAM);

    const std::string key = narrow(u"東");
    KVX_WORDA search = {key.c_str(), nullptr, 0};
    KVX_WORDLISTA* list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(KVX_LexiconFindA(h(), &search, &list, &count), 0u);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(list->surface), narrow(u"東京"));
    EXPECT_EQ(std::string(list->reading), narrow(u"トーキョー"));
    KVX_LexiconFreeA(list);
    EXPECT_EQ(KVX_LexiconFindA(h(), &search, nullptr, &count), KVXERR_INVALPARAM);

    EXPECT_EQ(KVX_LexiconDelW(h(), &word), 0u);
    EXPECT_EQ(KVX_LexiconDelW(h(), &word), KVXERR_NOTFOUND);
    KVX_WORDLISTW* wideList = reinterpret_cast<KVX_WORDLISTW*>(1);
    const KVX_WORDW wideKey = {u"東", nullptr, 0};
    ASSERT_EQ(KVX_LexiconFindW(h(), &wideKey, &wideList, &count), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(wideList, nullptr);
}

TEST_F(DictionaryExports, ARegisteredWordIsReadByTheNextConversion) {
    EXPECT_EQ(phonetic(u"猫です。").find(narrow(u"ネコ")), std::string::npos);
    const char* paths[] = {user_.c_str()};
    int32_t status = 0;
    ASSERT_EQ(KVX_changeUserLngDicA(h(), 1, paths, &status), 0u);
    const KVX_WORDW word = {u"猫", u"ネ’コ", 1};
    ASSERT_EQ(KVX_registWordW(h(), reinterpret_cast<const KVX_WCHAR*>(1), &word), 0u);
    EXPECT_NE(phonetic(u"猫です。").find(narrow(u"ネ")), std::string::npos);
}

}  // namespace
}  // namespace kvx::api::testing
