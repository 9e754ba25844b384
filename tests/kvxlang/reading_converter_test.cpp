// The rewriters of ruby readings and the accent they give a written reading.
#include "kvxlang/reading/reading_converter.h"

#include <gtest/gtest.h>

#include "phonetic_test_support.h"

namespace kvxlang::testing {
namespace {

std::string run(const StringRewriter& r, const std::string& text) {
    return utf8(r.rewrite(sjis(text)));
}

TEST(ReadingConverter, RewritersApplyTheFirstMatchingPairAndCopyTheRest) {
    const ReadingConverter& c = ReadingConverter::shared();
    struct Case {
        const StringRewriter* rewriter;
        const char* in;
        const char* out;
    };
    const Case kCases[] = {
        {&c.kana(), "けんきゅうじょ", "ケンキュージョ"},
        {&c.kana(), "ヴぁヴィヴ", "バビバ"},
        {&c.kana(), "ひらがな－カナ　”", "ヒラガナーカナ"},
        {&c.kana(), "漢字ABC", "漢字ABC"},
        {&c.longVowels(), "カアキイクウケエケイコオコウ", "カーキークーケーケーコーコー"},
        {&c.longVowels(), "ジョウバァア", "ジョーバー"},
        {&c.longVowels(), "カアア", "カーア"},
        {&c.morae(), "キャット", "キャ　ッ　ト　"},
        {&c.morae(), "ティー－", "ティ　ー　ー　"},
        {&c.comparison(), "ケンキュージョ", "ケンキューショ"},
        {&c.comparison(), "カ’ン％ジ＿ア／イ，", "カンジアイ"},
        {&c.smallKana(), "ャュョァィゥェォッ", "ヤユヨアイウエオツ"},
    };
    for (const Case& k : kCases) EXPECT_EQ(run(*k.rewriter, k.in), k.out) << k.in;
}

TEST(ReadingConverter, AccentFallsOnTheThirdMoraFromTheEnd) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case kCases[] = {
        {"カナ", "カナ"},
        {"カナダ", "カナダ"},
        {"カナカナ", "カナ’カナ"},
        {"キャンペーン", "キャンペ’ーン"},
        {"コーヒーカップ", "コーヒーカ’ップ"},
        {"オトーサン", "オト’ーサン"},  // "ー’" becomes "’ー"
        {"カ’ナカナ", "カ’ナカナ"},     // already accented
        {"カナ　カナ", "カナ　カナ"},
        {"", ""},
    };
    const ReadingConverter& c = ReadingConverter::shared();
    for (const Case& k : kCases) EXPECT_EQ(utf8(c.withAccent(sjis(k.in))), k.out) << k.in;
}

TEST(ReadingConverter, RubyTextKeepsTheAnalysedReadingWhenItMatches) {
    struct Case {
        bool hasText;
        const char* analysed;
        const char* reading;
        const char* out;
    };
    const Case kCases[] = {
        {true, "ト’ーキョー，", "とうきょう", "ト’ーキョー"},
        {true, "ト’ーキョー", "ニシキョウ", "ニシ’キョー"},
        {true, "ト’ーキョー，", "", "　ト’ーキョー　"},
        {false, "", "なにわ", "ナニワ"},
        {false, "", "ナニワズ", "ナニ’ワズ"},
    };
    const ReadingConverter& c = ReadingConverter::shared();
    for (const Case& k : kCases) {
        EXPECT_EQ(utf8(c.rubyText(k.hasText, sjis(k.analysed), sjis(k.reading))), k.out)
            << k.reading;
    }
}

}  // namespace
}  // namespace kvxlang::testing
