// The word-list adjustments on hand-made word lists: stray "．" and "・", honorific prefixes,
// stem pairs and the comma words around digit-reading tags.
#include "kvxlang/reading/word_list_adjustments.h"

#include <gtest/gtest.h>

#include "kvxlang/analysis/lattice_types.h"
#include "kvxlang/kvxlang.h"
#include "tests/kvxlang/phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::TestUnit;
using testing::utf8;
using testing::W;
using testing::word;

// A symbol word has no reading; only its surface and code matter to the steps.
W sym(const char* surface, uint16_t pos) {
    return word(surface, "", pos);
}

// The list as "surface/code" items; a joined word also shows its reading and record kind.
std::string describe(const UnitContext& unit) {
    // Each item is surface/code, and a joined record adds its reading and accent, so a case also
    // checks what a join built.
    std::string out;
    for (const WordNode* n = unit.firstNode; n != nullptr; n = n->next) {
        if (!out.empty()) out += " ";
        const WordRecord* r = n->entry;
        // Lengths count two-byte characters, so the byte count is twice the length; a null surface
        // or reading prints as empty.
        out += utf8(std::string(r->surface ? r->surface : "", 2u * r->surfaceLength));
        out += "/" + std::to_string(r->partOfSpeech);
        if (r->recordKind == kRecordJoined) {
            out += "=" + utf8(std::string(r->reading ? r->reading : "", 2u * r->readingLength));
            out += ",a" + std::to_string(r->accent);
        }
    }
    // The back links must agree with the forward ones.
    const WordNode* back = unit.lastNode;
    // Walking prev from the last node must end at the first, which catches a splice that set only
    // the forward links.
    for (const WordNode* n = unit.lastNode; n != nullptr; n = n->prev) back = n;
    EXPECT_EQ(back, unit.firstNode);
    return out;
}

struct Case {
    const char* name;
    std::vector<W> words;
    const char* expected;
};

template <typename Step>
void runCases(const std::vector<Case>& cases, Step step) {
    // Each case gets a fresh unit and a pool of 65536 that must reset before use, and the step
    // must return 0 before the list is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestUnit t(c.words);
        NodePool pool(1 << 16);
        ASSERT_TRUE(pool.reset());
        ASSERT_EQ(step(t.unit, pool), 0);
        EXPECT_EQ(describe(t.unit), c.expected);
    }
}

// ． keeps code 16 between a numeral and the next word, but becomes 534 after another word or at
// the start; ・ becomes 531 after a numeral or between hiragana words, and keeps 535 between
// katakana words or at the end.
TEST(WordListAdjustments, SymbolWords) {
    runCases(
        {
            {"decimal point between numerals",
             {word("１", "イチ", 12), sym("．", 16), word("５", "ゴ", 17)},
             "１/12 ．/16 ５/17"},
            {"period after a word ends a sentence",
             {word("雨", "アメ", 1), sym("．", 16), word("５", "ゴ", 12)},
             "雨/1 ．/534 ５/12"},
            {"period first", {sym("．", 16), word("５", "ゴ", 12)}, "．/534 ５/12"},
            {"dot read as a character separates words",
             {word("１", "イチ", 12), sym("・", 16), word("雨", "アメ", 1)},
             "１/12 ・/531 雨/1"},
            {"dot between hiragana words",
             {word("あめ", "アメ", 1), sym("・", 535), word("ゆき", "ユキ", 1)},
             "あめ/1 ・/531 ゆき/1"},
            {"dot between katakana words stays",
             {word("アメ", "アメ", 1), sym("・", 535), word("ユキ", "ユキ", 1)},
             "アメ/1 ・/535 ユキ/1"},
            {"dot at the end stays", {word("あめ", "アメ", 1), sym("・", 535)}, "あめ/1 ・/535"},
        },
        adjustSymbolWords);
}

// お or 御 with code 80 or 81 joins what follows into one record of code 2 with accent 0: light
// words of code 99 or 100 join directly, a stem of code 90 joins only with its form, and a second
// prefix closes the join. 御 is read オ, and ご with code 80 is left alone.
TEST(WordListAdjustments, HonorificPrefixes) {
    runCases(
        {
            {"prefix before a plain word stays",
             {word("お", "オ", 80), word("手紙", "テガミ", 1)},
             "お/80 手紙/1"},
            {"prefix, stem and form join up to the word after them",
             {word("お", "オ", 80), word("話", "ハナ", 90), word("し", "シ", 402),
              word("ます", "マス", 1)},
             "お話し/2=オハナシ,a0 ます/1"},
            {"stem without its form stays",
             {word("お", "オ", 80), word("話", "ハナ", 90), word("を", "ヲ", 1)},
             "お/80 話/90 を/1"},
            {"御 joins light words and is read オ",
             {word("御", "ゴ", 81), word("礼", "レイ", 99), word("状", "ジョー", 100),
              word("を", "ヲ", 1)},
             "御礼状/2=オレイジョー,a0 を/1"},
            {"light words before a stem join, then the stem and its form",
             {word("お", "オ", 80), word("茶", "チャ", 99), word("飲", "ノ", 91),
              word("み", "ミ", 410), word("会", "カイ", 1)},
             "お茶飲み/2=オチャノミ,a0 会/1"},
            {"a second prefix after the light words starts again",
             {word("お", "オ", 80), word("茶", "チャ", 99), word("お", "オ", 80),
              word("菓子", "カシ", 99), word("を", "ヲ", 1)},
             "お茶/2=オチャ,a0 お菓子/2=オカシ,a0 を/1"},
            {"light words up to the end of the unit",
             {word("お", "オ", 80), word("茶", "チャ", 99)},
             "お茶/2=オチャ,a0"},
            {"a prefix of another character is no honorific",
             {word("ご", "ゴ", 80), word("茶", "チャ", 99)},
             "ご/80 茶/99"},
        },
        joinHonorificPrefixes);
}

// A stem of code 90 and its form 402 join into code 1 before an ending such as 250 or 305; an
// accented stem with two or three morae gives that count as the accent, otherwise 0. シャベリ has
// three morae as ャ counts with シ, giving a3; 15 characters plus キタ make 17, over 16, so no join.
TEST(WordListAdjustments, StemPairs) {
    runCases(
        {
            {"stem and form join before an ending; a short accented word keeps its morae",
             {word("書", "カ", 90).accent(1), word("き", "キ", 402), word("ます", "マス", 250)},
             "書き/1=カキ,a2 ます/250"},
            {"unaccented stem gives accent 0",
             {word("書", "カ", 90).accent(0), word("き", "キ", 402), word("ます", "マス", 250)},
             "書き/1=カキ,a0 ます/250"},
            {"no accent (255) counts as none",
             {word("書", "カ", 90).accent(255), word("き", "キ", 402), word("ます", "マス", 250)},
             "書き/1=カキ,a0 ます/250"},
            {"four morae give accent 0",
             {word("確", "タシカ", 90).accent(2), word("め", "メ", 402), word("たい", "タイ", 305)},
             "確め/1=タシカメ,a0 たい/305"},
            {"small kana are no morae",
             {word("喋", "シャベ", 90).accent(2), word("り", "リ", 402), word("たい", "タイ", 308)},
             "喋り/1=シャベリ,a3 たい/308"},
            {"an ending of 279..298 before 107..115 keeps them apart",
             {word("書", "カ", 90).accent(1), word("き", "キ", 402), word("そう", "ソー", 280),
              word("だ", "ダ", 110)},
             "書/90 き/402 そう/280 だ/110"},
            {"other endings leave them apart",
             {word("書", "カ", 90), word("き", "キ", 402), word("を", "ヲ", 1)},
             "書/90 き/402 を/1"},
            {"a reading over 16 characters is not joined",
             {word("長", "アイウエオカキクケコサシスセソ", 90), word("き", "キタ", 402),
              word("ます", "マス", 250)},
             "長/90 き/402 ます/250"},
        },
        joinStemPairs);
}

TEST(WordListAdjustments, JoinedStemCarriesItsFlagAndWordAccent) {
    TestUnit t({word("書", "カ", 90).accent(1), word("き", "キ", 402), word("ます", "マス", 250)});
    NodePool pool(1 << 16);
    ASSERT_TRUE(pool.reset());
    ASSERT_EQ(joinStemPairs(t.unit, pool), 0);
    // The joined node has bit 0x2 set in flags and the same accent of 2 in wordAccent.
    EXPECT_EQ(t.unit.firstNode->flags & 0x2u, 0x2u);
    EXPECT_EQ(t.unit.firstNode->wordAccent, 2);
    EXPECT_EQ(t.unit.firstNode->entry->recordKind, kRecordJoined);
}

TEST(WordListAdjustments, CommaWordsSetOffDigitTagSpans) {
    TestUnit t({word("本", "ホン", 1), word("１", "イチ", 12).flags(kFlagDigitByDigit),
                word("２", "ニ", 12).flags(kFlagDigitByDigit), word("本", "ホン", 1),
                word("３", "サン", 12).flags(kFlagAsNumber)});
    // The marks make a span of １ and ２ and a span of ３ alone; each span is set off on both sides
    // by a comma word of code 531 with an empty surface.
    t.nodes[1].marks = kMarkFixedFirst;
    t.nodes[2].marks = kMarkFixedLast;
    t.nodes[4].marks = kMarkFixedFirst | kMarkFixedLast;
    NodePool pool(1 << 16);
    ASSERT_TRUE(pool.reset());
    ASSERT_EQ(insertTagSpanCommas(t.unit, pool), 0);
    EXPECT_EQ(describe(t.unit), "本/1 /531 １/12 ２/12 /531 本/1 /531 ３/12 /531");
}

TEST(WordListAdjustments, PoolExhaustionIsReportedAndLeavesAListBehind) {
    TestUnit t({word("書", "カ", 90).accent(1), word("き", "キ", 402), word("ます", "マス", 250)});
    // A pool of 8 is too small for the join: the step reports LNG2RET_NOMEM and the list reads as
    // before.
    NodePool pool(8);
    ASSERT_TRUE(pool.reset());
    EXPECT_EQ(joinStemPairs(t.unit, pool), LNG2RET_NOMEM);
    EXPECT_EQ(describe(t.unit), "書/90 き/402 ます/250");
}

}  // namespace
}  // namespace kvxlang
