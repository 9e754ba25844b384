// Where the unit scanner ends units, and how a unit's text is normalised.
#include "kvxlang/reading/unit_scanner.h"

#include <string>
#include <vector>

#include "lng_test_support.h"

namespace {

using kvxlang::NormalisedUnit;
using kvxlang::UnitScanner;
using lngtest::sjis;

// Unit lengths of a whole text after one configuration.
std::vector<uint32_t> units(const std::string& text, uint32_t selection, int mode) {
    UnitScanner scanner;
    EXPECT_TRUE(scanner.start(text.c_str()));
    scanner.configure(true, selection, mode);
    std::vector<uint32_t> lengths;
    while (scanner.remaining() > 0) {
        const kvxlang::UnitExtent unit = scanner.nextUnit();
        EXPECT_TRUE(unit.terminated);
        EXPECT_GT(unit.length, 0u);
        if (unit.length == 0) break;
        lengths.push_back(unit.length);
        scanner.advance(unit.length);
    }
    return lengths;
}

TEST(UnitScanner, BreakRulesAndTheirExceptions) {
    const std::string longText = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += sjis("あ");
        return s;
    }();
    struct Case {
        const char* name;
        std::string text;
        uint32_t selection;
        int mode;
        std::vector<uint32_t> lengths;
    };
    const Case kCases[] = {
        {"two sentences", sjis("こんにちは。さようなら。"), 0, 3, {12, 12}},
        {"thousands separator", sjis("1,000円"), 4, 3, {7}},
        {"full-width thousands separator", sjis("１，０００円"), 4, 3, {12}},
        {"comma between words", sjis("はい,いいえ"), 4, 3, {5, 6}},
        {"comma before two digits", sjis("1,00円"), 4, 3, {2, 4}},
        {"comma before four digits", "1,0000", 4, 3, {2, 4}},
        {"comma without a digit before", ",000", 4, 3, {1, 3}},
        {"commas off by default", sjis("はい,いいえ"), 0, 3, {11}},
        {"decimal point", "3.14", 0, 3, {4}},
        {"dot between letters", "A.B", 0, 3, {3}},
        {"sentence period", sjis("です.次"), 0, 3, {5, 2}},
        {"ideographic comma", sjis("はい、そう"), 0, 3, {6, 4}},
        {"selection replaces defaults", sjis("はい、そう"), 1, 3, {10}},
        {"exclamation and question", sjis("はい！ええ？うん"), 0, 3, {6, 6, 4}},
        {"half-width stops", "\xB1\xA1\xB2\xA4\xB3", 0, 3, {2, 2, 1}},
        {"box drawing carries the mark", sjis("──ab"), 0x80, 3, {2, 4}},
        {"box drawing off by default", sjis("──ab"), 0, 3, {6}},
        {"unit limit", longText, 0, 3, {508, 92}},
        {"lead byte at the end", "a\xEB", 0, 3, {2}},
        // Only the first unit is needed per call in modes 1 and 2.
        {"first mark only", sjis("あ。い。う。"), 0, 1, {4, 8}},
        {"every mark in mode 3", sjis("あ。い。う。"), 0, 3, {4, 4, 4}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(units(c.text, c.selection, c.mode), c.lengths);
    }
}

TEST(UnitScanner, NormalisesToFullWidth) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Case kCases[] = {
        {"ASCII letters become uppercase", "abC1", sjis("ＡＢＣ１")},
        {"ASCII marks", "\\~ !", sjis("￥￣　！")},
        {"half-width katakana", "\xB6\xC0\xB6\xC5", sjis("カタカナ")},
        {"voicing marks join their letter", "\xB6\xDE\xCA\xDF\xB3\xDE", sjis("ガパヴ")},
        {"a mark without a form is dropped", "\xB1\xDE\xB6\xDF", sjis("アカ")},
        {"lone marks and controls become spaces", std::string("\xDE\t\x01\x7F\x80\xA0", 6),
         sjis("　　　　　　")},
        {"full-width lowercase", sjis("ａｚ"), sjis("ＡＺ")},
        {"other two-byte characters stay", sjis("漢字、ー"), sjis("漢字、ー")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        UnitScanner scanner;
        ASSERT_TRUE(scanner.start(c.input.c_str()));
        scanner.configure(true, 0, 3);
        NormalisedUnit unit;
        ASSERT_TRUE(scanner.unitText(static_cast<uint32_t>(c.input.size()), &unit));
        EXPECT_EQ(unit.text, c.expected);
        ASSERT_EQ(unit.inputToText.size(), c.input.size() + 1);
        EXPECT_EQ(unit.inputToText.back(), unit.text.size());
    }
}

TEST(UnitScanner, PositionMapLeadsBackToInputCharacters) {
    const std::string input = "a\xB6\xDE" + sjis("漢") + "b";
    NormalisedUnit unit;
    kvxlang::normaliseUnit(input.data(), input.size(), &unit);
    EXPECT_EQ(unit.text, sjis("Ａガ漢Ｂ"));
    const std::vector<uint32_t> expected = {0, 2, 2, 4, 4, 6, 8};
    EXPECT_EQ(unit.inputToText, expected);
}

TEST(UnitScanner, AdvanceAndReconfigureWorkOnTheRemainingText) {
    const std::string text = sjis("はい。いいえ。");
    UnitScanner scanner;
    ASSERT_TRUE(scanner.start(text.c_str()));
    scanner.configure(false, 0, 1);
    EXPECT_EQ(scanner.nextUnit().length, 6u);
    scanner.advance(6);
    scanner.configure(false, 0, 1);
    EXPECT_STREQ(scanner.current(), sjis("いいえ。").c_str());
    EXPECT_EQ(scanner.nextUnit().length, 8u);
    scanner.advance(100);  // never past the end
    EXPECT_EQ(scanner.remaining(), 0u);
    EXPECT_EQ(scanner.nextUnit().length, 0u);
}

}  // namespace
