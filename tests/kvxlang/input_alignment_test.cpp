// Finding the words of a stretch in the caller's text: written as they are, with thousands
// separators, letters written small, characters the analysis passed by, and tags.
#include <gtest/gtest.h>

#include "kvxlang/reading/text_division.h"
#include "kvxlang/reading/unit_normalisation.h"
#include "tests/kvxlang/phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::sjis;
using testing::sjisCode;
using testing::utf8;

struct Aligner {
    explicit Aligner(const std::string& utf8Input) : input(sjis(utf8Input)) {
        normaliseUnit(input.data(), input.size(), &unit);
        state.unit = &unit;
        state.input = input.data();
        state.inputLength = input.size();
    }
    // The piece for the words (UTF-8), or "(none)".
    std::string locate(const std::string& utf8Surfaces, size_t extraLength = 0) {
        const std::string s = sjis(utf8Surfaces);
        const char* piece = nullptr;
        size_t length = 0;
        if (!locateInInput(state, s, s.size() + extraLength, unknown, &piece, &length))
            return "(none)";
        return utf8(std::string(piece, length));
    }
    std::string input;
    NormalisedUnit unit;
    AlignmentState state;
    UnknownCharacters unknown;
};

TEST(InputAlignment, FindsEachStretchWhereTheTextHasIt) {
    struct Case {
        const char* name;
        const char* input;
        std::vector<const char*> stretches;  // the words of successive stretches
        std::vector<const char*> pieces;
    };
    const Case kCases[] = {
        {"plain words", "今日は雨", {"今日は", "雨"}, {"今日は", "雨"}},
        {"half-width and ASCII come back as given", "ｱｲ ab", {"アイ", "　ＡＢ"}, {"ｱｲ", " ab"}},
        {"a voiced half-width kana is two bytes", "ｶﾞｷﾞ", {"ガ", "ギ"}, {"ｶﾞ", "ｷﾞ"}},
        {"thousands separators the words leave out", "1,000円", {"１０００円"}, {"1,000円"}},
        {"letters the words spell small", "abc", {"ａｂｃ"}, {"abc"}},
        {"long vowel, space and dot the words leave out",
         "ラーメン・　です",
         {"ラメン", "です"},
         {"ラーメン", "・　です"}},
        {"a space only the words hold", "雨本", {"雨　本"}, {"雨本"}},
        {"a ruby tag stands for its text",
         "<ルビ:雨:あめ>です",
         {"雨です"},
         {"<ルビ:雨:あめ>です"}},
        {"a pronunciation tag", "<発音:雨:アメ>", {"雨"}, {"<発音:雨:アメ>"}},
        {"the no-pause tag", "です<ポーズなし>。", {"です。"}, {"です<ポーズなし>。"}},
        {"a digit-reading tag", "<棒読み:12>本", {"１２", "本"}, {"<棒読み:12>", "本"}},
        {"words the text does not hold", "雨", {"本"}, {"(none)"}},
        {"a failed stretch moves nothing", "雨本", {"本", "雨", "本"}, {"(none)", "雨", "本"}},
        {"words beyond the text", "雨", {"雨本"}, {"(none)"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Aligner a(c.input);
        ASSERT_EQ(c.stretches.size(), c.pieces.size());
        for (size_t i = 0; i < c.stretches.size(); ++i)
            EXPECT_EQ(a.locate(c.stretches[i]), c.pieces[i]) << i;
    }
}

TEST(InputAlignment, UnknownCharactersAreSteppedOverOnlyWhenListed) {
    Aligner a("雨■本");
    EXPECT_EQ(a.locate("雨本"), "(none)");
    const uint16_t unknown[] = {sjisCode("■")};
    a.unknown = UnknownCharacters{unknown, 1};
    EXPECT_EQ(a.locate("雨本"), "雨■本");
}

TEST(InputAlignment, CommandTagsCountInTheLengthOnly) {
    // A command word has no characters; its tag's length is in the stretch length.
    Aligner a("<速さ5>雨");
    EXPECT_EQ(a.locate("", 2 * 5), "<速さ5>");
    EXPECT_EQ(a.locate("雨"), "雨");
    Aligner b("<速さ5>雨");
    EXPECT_EQ(b.locate("雨", 2 * 5), "<速さ5>雨");
}

TEST(InputAlignment, MalformedStateIsRefused) {
    Aligner a("雨");
    a.state.textCursor = 100;
    EXPECT_EQ(a.locate("雨"), "(none)");
    Aligner b("雨");
    b.unit.inputToText.clear();  // a map too short for the input
    EXPECT_EQ(b.locate("雨"), "雨") << "the end of the text needs no map entry";
    Aligner c("雨本");
    c.unit.inputToText.clear();
    EXPECT_EQ(c.locate("雨"), "(none)");
}

}  // namespace
}  // namespace kvxlang
