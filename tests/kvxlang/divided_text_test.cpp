// The divided-text collector and the list it hands out.
#include "kvxlang/api/divided_text.h"

#include "lng_test_support.h"

namespace {

TEST(DividedText, CopyKeepsOrderAndKindsAndSkipsEmptyPieces) {
    kvxlang::DividedTextCollector collector;
    Lng2DivText* list = reinterpret_cast<Lng2DivText*>(1);
    ASSERT_TRUE(collector.copyToList(&list));
    EXPECT_EQ(list, nullptr) << "no pieces, no list";

    collector.append("AB", 2, LNG2DIV_WORD);
    collector.append("", 0, LNG2DIV_WORD);
    collector.append(nullptr, 3, LNG2DIV_WORD);
    collector.append("CDE", 2, LNG2DIV_WORD | LNG2DIV_SENTENCE);
    EXPECT_EQ(collector.size(), 2u);
    ASSERT_TRUE(collector.copyToList(&list));
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->text, "AB");
    EXPECT_EQ(list->kind, uint32_t{LNG2DIV_WORD});
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->text, "CD");
    EXPECT_EQ(list->next->kind, uint32_t{LNG2DIV_WORD | LNG2DIV_SENTENCE});
    EXPECT_EQ(list->next->next, nullptr);
    EXPECT_EQ(LNG2_freeDivTextA(list), 0);
}

}  // namespace
