// The linguistic component's user dictionary and lexicon operations: the paths it keeps
// after a change, the checks before the library is called and the result lists.
#include <gtest/gtest.h>

#include <string>

#include "kvxapi/engine/engine.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/linguistic_test_support.h"

namespace kvx::api::testing {
namespace {

KvxLinguistic& componentOf(const LinguisticEngine& engine) {
    return KvxEngine::fromHandle(engine.handle())->linguistic();
}

TEST(LinguisticWords, ChangeKeepsTheOpenedPathsInSlotOrder) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    KvxLinguistic& linguistic = componentOf(engine);
    const char* paths[] = {"missing.dic", "", "second.dic", "third.dic"};
    int32_t status = 0;
    ASSERT_TRUE(linguistic.changeUserDic(4, paths, &status));
    EXPECT_EQ(status, 0x2);
    char field[KVX_DICSTATUS_PATH];
    const char* expected[] = {"second.dic", "third.dic", ""};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(linguistic.getUserPath(field, sizeof field, i));
        EXPECT_STREQ(field, expected[i]);
    }

    struct Case {
        const char* name;
        uint32_t count;
        const char* const* paths;
        int32_t* status;
    };
    const char* slot[] = {reinterpret_cast<const char*>(3)};
    const char* none[] = {nullptr};
    const Case refused[] = {{"16 paths", 16, paths, &status},
                            {"null paths", 1, nullptr, &status},
                            {"null status", 1, paths, nullptr},
                            {"null path", 1, none, &status},
                            {"slot number", 1, slot, &status}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(linguistic.changeUserDic(c.count, c.paths, c.status));
        EXPECT_EQ(lastError(), KVXERR_INVALPARAM);
    }
    // Nothing changed by the refusals; an empty change leaves no user dictionary.
    ASSERT_TRUE(linguistic.getUserPath(field, sizeof field, 0));
    EXPECT_STREQ(field, "second.dic");
    ASSERT_TRUE(linguistic.changeUserDic(0, nullptr, &status));
    ASSERT_TRUE(linguistic.getUserPath(field, sizeof field, 0));
    EXPECT_STREQ(field, "");
}

TEST(LinguisticWords, ChecksWordsBeforeTheLibrary) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    KvxLinguistic& linguistic = componentOf(engine);
    KVX_WORDA word = {"\x8c\xea", "\x83\x53", 1};
    EXPECT_TRUE(linguistic.registWord(KVX_USERDIC(1), &word));
    EXPECT_TRUE(linguistic.eraseWord(KVX_USERDIC(1), &word));
    EXPECT_TRUE(linguistic.lexiconAdd(&word));
    EXPECT_FALSE(linguistic.registWord(nullptr, &word));
    EXPECT_EQ(lastError(), KVXERR_INVALPARAM);
    EXPECT_FALSE(linguistic.registWord(KVX_USERDIC(1), nullptr));
    EXPECT_EQ(lastError(), KVXERR_INVALPARAM);
    word.wordClass = 17;
    EXPECT_FALSE(linguistic.registWord(KVX_USERDIC(1), &word));
    EXPECT_EQ(lastError(), KVXERR_KIND);
    EXPECT_FALSE(linguistic.lexiconAdd(&word));
    EXPECT_EQ(lastError(), KVXERR_KIND);
    // Class 0 passes here and is judged by the library.
    word.wordClass = 0;
    EXPECT_FALSE(linguistic.eraseWord(KVX_USERDIC(1), &word));
    EXPECT_EQ(lastError(), KVXERR_KIND);
    // The library here has no lexicon delete.
    word.wordClass = 1;
    EXPECT_FALSE(linguistic.lexiconDel(&word));
    EXPECT_EQ(lastError(), KVXERR_INVALHANDLE);
}

TEST(LinguisticWords, SearchesListTheirHits) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    KvxLinguistic& linguistic = componentOf(engine);
    KVX_WORDA word = {"\x8c\xea", nullptr, 0};
    for (bool lexicon : {false, true}) {
        SCOPED_TRACE(lexicon);
        KVX_WORDLISTA* list = nullptr;
        int32_t count = 0;
        ASSERT_TRUE(lexicon ? linguistic.lexiconFind(&word, &list, &count)
                            : linguistic.findWord(KVX_USERDIC(2), &word, &list, &count));
        EXPECT_EQ(count, 2);
        ASSERT_NE(list, nullptr);
        EXPECT_STREQ(list->surface, "\x8c\xea");
        EXPECT_STREQ(list->reading, "\x83\x53");
        EXPECT_EQ(list->wordClass, 3u);
        ASSERT_NE(list->next, nullptr);
        // Fields without a terminator are cut at their record's size.
        EXPECT_EQ(std::string(list->next->surface), std::string(509, 'S'));
        EXPECT_EQ(std::string(list->next->reading), std::string(65, 'R'));
        EXPECT_EQ(list->next->wordClass, KVX_WORDCLASS_OTHER);
        EXPECT_EQ(list->next->next, nullptr);
        KVX_freeWordListA(list);
    }
}

}  // namespace
}  // namespace kvx::api::testing
