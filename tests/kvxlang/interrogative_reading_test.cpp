// The interrogative 何 reads ナン before a word that begins in t, d or n, ナニ elsewhere.
#include "kvxlang/reading/interrogative_reading.h"

#include <gtest/gtest.h>

#include "kvxlang/kvxlang.h"
#include "tests/kvxlang/phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::TestUnit;
using testing::utf8;
using testing::W;
using testing::word;

std::string readings(const UnitContext& unit) {
    std::string out;
    for (const WordNode* n = unit.firstNode; n != nullptr; n = n->next) {
        if (!out.empty()) out += " ";
        const WordRecord* r = n->entry;
        out += utf8(std::string(r->reading ? r->reading : "", 2u * r->readingLength));
    }
    return out;
}

TEST(InterrogativeReading, NaniBeforeDentals) {
    struct Case {
        const char* name;
        std::vector<W> words;
        const char* expected;
    };
    const Case kCases[] = {
        {"before の",
         {word("何", "ナニ", 4), word("の", "ノ", 251), word("本", "ホン", 1)},
         "ナン ノ ホン"},
        {"before と and だ",
         {word("何", "ナニ", 4), word("と", "ト", 255), word("何", "ナニ", 4),
          word("だ", "ダ", 215)},
         "ナン ト ナン ダ"},
        {"before で", {word("何", "ナニ", 4), word("で", "デ", 258)}, "ナン デ"},
        {"before が, を and も it stays",
         {word("何", "ナニ", 4), word("が", "ガ", 250), word("何", "ナニ", 4),
          word("を", "ヲ", 252), word("何", "ナニ", 4), word("も", "モ", 298)},
         "ナニ ガ ナニ ヲ ナニ モ"},
        {"before に it stays", {word("何", "ナニ", 4), word("に", "ニ", 253)}, "ナニ ニ"},
        {"at the end of the unit it stays",
         {word("本", "ホン", 1), word("何", "ナニ", 4)},
         "ホン ナニ"},
        {"another noun spelled 何 or another reading is left alone",
         {word("何", "カ", 1), word("の", "ノ", 251), word("何", "イズレ", 4),
          word("の", "ノ", 251)},
         "カ ノ イズレ ノ"},
        {"a word without a reading after it",
         {word("何", "ナニ", 4), word("。", "", 534)},
         "ナニ "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestUnit t(c.words);
        NodePool pool(1 << 16);
        ASSERT_TRUE(pool.reset());
        ASSERT_EQ(readInterrogativesBeforeDentals(t.unit, pool), 0);
        EXPECT_EQ(readings(t.unit), c.expected);
    }
}

TEST(InterrogativeReading, PoolExhaustionIsReported) {
    TestUnit t({word("何", "ナニ", 4), word("の", "ノ", 251)});
    NodePool pool(8);
    ASSERT_TRUE(pool.reset());
    EXPECT_EQ(readInterrogativesBeforeDentals(t.unit, pool), LNG2RET_NOMEM);
    EXPECT_EQ(readings(t.unit), "ナニ ノ");
}

}  // namespace
}  // namespace kvxlang
