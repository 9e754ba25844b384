// Where words and sentences end for divided text: the word-end rule for a pair of words and the
// flags of a whole unit.
#include <gtest/gtest.h>

#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/text_division.h"
#include "tests/kvxlang/phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::TestUnit;
using testing::W;

W w(const char* surface, uint16_t pos, uint8_t kind = kRecordSystem) {
    W x;
    x.surface = surface;
    x.reading = surface;
    x.pos = pos;
    x.recordKind = kind;
    return x;
}

TEST(DivisionFlags, WordEndBetweenTwoWords) {
    struct Case {
        const char* name;
        W first, second;  // second.pos 0: the unit's end word follows
        bool symbolsRead;
        bool expected;
    };
    const Case kCases[] = {
        {"two nouns", w("雨", 1), w("本", 1), false, true},
        {"before an attached word", w("雨", 1), w("は", 250), false, false},
        {"attached even when symbols are read", w("雨", 1), w("は", 250), true, false},
        {"after a prefix", w("お", 80), w("茶", 1), false, false},
        {"after kind-4 and space symbols", w("※", 529), w("本", 1), false, false},
        {"between numerals", w("１", 12), w("２", 19), false, false},
        {"before the end word", w("雨", 1), w("", 0), false, false},
        {"before the end word with symbols read", w("雨", 1), w("", 0), true, true},
        {"before 、", w("雨", 1), w("、", 531), false, false},
        {"before 、 with symbols read", w("雨", 1), w("、", 531), true, true},
        {"before another comma symbol", w("雨", 1), w("・", 531), false, true},
        {"before 。", w("雨", 1), w("。", 534), false, false},
        {"before ？", w("雨", 1), w("？", 534), false, false},
        {"before another sentence end", w("雨", 1), w("♪", 534), false, true},
        {"before （", w("雨", 1), w("（", 530), false, true},
        {"（ after 「", w("「", 530), w("（", 530), false, false},
        {"（ after （", w("（", 530), w("（", 530), false, true},
        {"before 「", w("雨", 1), w("「", 530), false, false},
        {"before a kind-6 symbol", w("雨", 1), w("＃", 532), false, true},
        {"kind-6 symbol after 「", w("「", 530), w("＃", 532), false, false},
        {"before 533", w("雨", 1), w("＄", 533), false, true},
        {"before a space", w("雨", 1), w("　", 535), false, false},
        {"after 「", w("「", 530), w("雨", 1), false, false},
        {"after （", w("（", 530), w("雨", 1), false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.second.pos == 0) {
            TestUnit t({w("本", 1), c.first});
            EXPECT_EQ(isWordEnd(*t.unit.lastNode, nullptr, c.symbolsRead), c.expected);
        } else {
            TestUnit t({w("本", 1), c.first, c.second});
            const WordNode& first = *t.unit.firstNode->next;
            EXPECT_EQ(isWordEnd(first, first.next, c.symbolsRead), c.expected);
        }
    }
    // A unit that begins with a small っ does not end a word after it.
    TestUnit t({w("っ", 1), w("本", 1)});
    EXPECT_FALSE(isWordEnd(*t.unit.firstNode, t.unit.firstNode->next, true));
}

// The flags of a unit as one letter per word: W word end, S sentence end too, - neither.
std::string flagsOf(const std::vector<W>& words, bool symbolsRead = false) {
    TestUnit t(words, symbolsRead);
    markDivisions(t.unit, symbolsRead);
    std::string out;
    for (const WordNode* n = t.unit.firstNode; n != nullptr; n = n->next)
        out += n->sentenceEnd ? (n->wordEnd ? 'S' : 's') : (n->wordEnd ? 'W' : '-');
    return out;
}

TEST(DivisionFlags, FlagsOfAUnit) {
    struct Case {
        const char* name;
        std::vector<W> words;
        const char* flags;
        bool symbolsRead = false;
    };
    const Case kCases[] = {
        {"the last word ends a sentence", {w("雨", 1), w("は", 250), w("本", 1)}, "-WS"},
        {"a sentence end and the words after it", {w("雨", 1), w("。", 534), w("本", 1)}, "-SS"},
        {"a unit that ends with 、 ends a word only", {w("雨", 1), w("、", 531)}, "-W"},
        {"・ after katakana takes its word end", {w("アメ", 1), w("・", 531), w("ユキ", 1)}, "-WS"},
        {"・ after kanji ends no word", {w("雨", 1), w("・", 531), w("本", 1)}, "W-S"},
        {"・ read aloud is a word of its own",
         {w("アメ", 1), w("・", 531), w("ユキ", 1)},
         "WWS",
         true},
        {"－ takes the word end of the word before it",
         {w("雨", 1), w("－", 532), w("本", 1)},
         "-WS"},
        {"（ between digits ends nothing", {w("１", 1), w("（", 530), w("２", 1)}, "--S"},
        {"single-character katakana run is one piece",
         {w("雨", 1), w("ア", 1, kRecordSingleCharacter), w("イ", 1), w("ウ", 1), w("本", 1)},
         "W--WS"},
        {"letter run is one piece",
         {w("Ａ", 1, kRecordSingleCharacter), w("ＢＣ", 1), w("本", 1)},
         "-WS"},
        {"a katakana run from the dictionary itself keeps its ends",
         {w("アメ", 1), w("ユキ", 1)},
         "WS"},
        {"digit-reading span joins its neighbours",
         {w("雨", 1), w("１", 1).flags(kFlagDigitByDigit), w("２", 1).flags(kFlagDigitByDigit),
          w("本", 1)},
         "W--S"},
        {"a span at the end still ends the sentence",
         {w("雨", 1), w("１", 1).flags(kFlagAsNumber)},
         "WS"},
    };
    for (const Case& c : kCases) EXPECT_EQ(flagsOf(c.words, c.symbolsRead), c.flags) << c.name;
}

TEST(DivisionFlags, CommandsCarryNoFlags) {
    W speed = testing::command(kCommandSpeed, 5);
    EXPECT_EQ(flagsOf({speed, w("雨", 1), w("本", 1)}), "-WS");
    EXPECT_EQ(flagsOf({w("雨", 1), testing::fixedSound(3)}), "S-");
    EXPECT_EQ(flagsOf({speed}), "-");
}

}  // namespace
}  // namespace kvxlang
