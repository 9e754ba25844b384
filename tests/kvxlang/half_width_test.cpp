// The half-width form of result strings.
#include "kvxlang/reading/half_width.h"

#include "lng_test_support.h"

namespace {

using lngtest::sjis;

TEST(HalfWidth, ConvertsEachFullWidthCharacter) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Case kCases[] = {
        {"voiced letter splits", sjis("ガ"), "\xB6\xDE"},
        {"semi-voiced letter splits", sjis("パ"), "\xCA\xDF"},
        {"vu", sjis("ヴ"), "\xB3\xDE"},
        {"small letters keep their form", sjis("ヮヵヶ"), sjis("ヮヵヶ")},
        {"marks", sjis("、。，．・：；？！゛゜ー／’”＄％＃＆＊　"),
         "\xA4\xA1,.\xA5:;?!\xDE\xDF\xB0/'\"$%#&* "},
        {"digits and letters", sjis("０９ＡＺａｚ"), "09AZaz"},
        {"katakana", sjis("アッンヲ"), "\xB1\xAF\xDD\xA6"},
        {"no half-width form", sjis("ヰ漢＠"), "   "},
        {"stray last byte", std::string("\x83\x41\x83", 3), "\xB1 "},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(kvxlang::toHalfWidth(c.input.data(), c.input.size()), c.expected) << c.name;
    }
}

TEST(HalfWidth, TableHoldsEachFullWidthCharacterOnce) {
    for (size_t i = 0; i < 167; ++i) {
        for (size_t j = i + 1; j < 167; ++j) {
            EXPECT_FALSE(kvxlang::kHalfWidthPairs[i].fullWidth[0] ==
                             kvxlang::kHalfWidthPairs[j].fullWidth[0] &&
                         kvxlang::kHalfWidthPairs[i].fullWidth[1] ==
                             kvxlang::kHalfWidthPairs[j].fullWidth[1])
                << i << " " << j;
        }
    }
}

}  // namespace
