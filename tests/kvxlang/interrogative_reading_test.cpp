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

W w(const char* surface, const char* reading, uint16_t pos) {
    W x;
    x.surface = surface;
    x.reading = reading;
    x.pos = pos;
    return x;
}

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
        {"before の", {w("何", "ナニ", 4), w("の", "ノ", 251), w("本", "ホン", 1)}, "ナン ノ ホン"},
        {"before と and だ",
         {w("何", "ナニ", 4), w("と", "ト", 255), w("何", "ナニ", 4), w("だ", "ダ", 215)},
         "ナン ト ナン ダ"},
        {"before で", {w("何", "ナニ", 4), w("で", "デ", 258)}, "ナン デ"},
        {"before が, を and も it stays",
         {w("何", "ナニ", 4), w("が", "ガ", 250), w("何", "ナニ", 4), w("を", "ヲ", 252),
          w("何", "ナニ", 4), w("も", "モ", 298)},
         "ナニ ガ ナニ ヲ ナニ モ"},
        {"before に it stays", {w("何", "ナニ", 4), w("に", "ニ", 253)}, "ナニ ニ"},
        {"at the end of the unit it stays", {w("本", "ホン", 1), w("何", "ナニ", 4)}, "ホン ナニ"},
        {"another noun spelled 何 or another reading is left alone",
         {w("何", "カ", 1), w("の", "ノ", 251), w("何", "イズレ", 4), w("の", "ノ", 251)},
         "カ ノ イズレ ノ"},
        {"a word without a reading after it", {w("何", "ナニ", 4), w("。", "", 534)}, "ナニ "},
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
    TestUnit t({w("何", "ナニ", 4), w("の", "ノ", 251)});
    NodePool pool(8);
    ASSERT_TRUE(pool.reset());
    EXPECT_EQ(readInterrogativesBeforeDentals(t.unit, pool), LNG2RET_NOMEM);
    EXPECT_EQ(readings(t.unit), "ナニ ノ");
}

}  // namespace
}  // namespace kvxlang
