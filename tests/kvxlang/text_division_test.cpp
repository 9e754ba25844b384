// Divided text through the whole analysis: where pieces end, what they hold of the caller's
// text (tags, spaces and half-width characters included), their kinds, and the word and
// sentence markers of the phonetic string that pair with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "kvxlang/kvxlang.h"
#include "lattice_test_support.h"
#include "lng_test_support.h"

namespace kvxlang::testing {
namespace {

// Columns: surface, reading, accent, part of speech, attributes, frequency.
const char kWords[] =
    "今日\tキョー\t1\t1\t-\t10\n"
    "雨\tアメ\t1\t1\t-\t10\n"
    "東京\tトーキョー\t0\t1\t-\t10\n"
    "本\tホン\t1\t1\t-\t10\n"
    "は\tワ\t*\t250\t-\t10\n"
    "です\tデス\t1\t140\t-\t10\n"
    "いい\tイイ\t1\t1\t-\t10\n"
    "ア\tア\t0\t0\t-\t0\n"
    "イ\tイ\t0\t0\t-\t0\n"
    "ウ\tウ\t0\t0\t-\t0\n"
    "１\tイチ\t0\t12\t-\t10\n"
    "２\tニ\t0\t12\t-\t10\n"
    "５\tゴ\t0\t12\t-\t10\n"
    "．\tテン\t0\t16\t-\t10\n"
    "。\t-\t*\t534\t-\t0\n"
    "？\t-\t*\t534\t-\t0\n"
    "、\t-\t*\t531\t-\t0\n"
    "「\t-\t*\t530\t-\t0\n"
    "」\t-\t*\t530\t-\t0\n";

class TextDivision : public ::testing::Test {
  protected:
    void SetUp() override {
        writeCompiledDictionary(file_.path(), kWords);
        Lng2DictionarySet set{};
        set.systemPath = file_.path();
        ASSERT_EQ(LNG2_createA(&handle_, &set, 0), 0);
    }
    void TearDown() override { LNG2_destroy(handle_); }

    // The pieces as "text/WS|text/W|..." (UTF-8) and the phonetic string.
    struct Divided {
        std::string pieces;
        std::string phonetic;
    };
    Divided divide(const std::string& sjisText, int32_t mode = 3) {
        Lng2AnalyzeRecord record{sjisText.c_str(), nullptr, 3, 0, 0};
        Lng2DivText* list = nullptr;
        EXPECT_EQ(LNG2_analyzeA(handle_, &record, &list, mode), 0);
        Divided d;
        for (const Lng2DivText* n = list; n != nullptr; n = n->next) {
            if (!d.pieces.empty()) d.pieces += "|";
            d.pieces += utf8(n->text);
            if (n->kind != 0) d.pieces += "/";
            if (n->kind & LNG2DIV_WORD) d.pieces += "W";
            if (n->kind & LNG2DIV_SENTENCE) d.pieces += "S";
        }
        if (record.result != nullptr) d.phonetic = utf8(record.result);
        LNG2_freeMem(record.result);
        LNG2_freeDivTextA(list);
        return d;
    }

    lngtest::TempFile file_;
    LNG2_HANDLE handle_ = nullptr;
};

TEST_F(TextDivision, PiecesEndAtWordsAndSentencesAndHoldTheTextAsGiven) {
    struct Case {
        const char* text;  // UTF-8, converted to Shift_JIS (ASCII and half-width stay)
        const char* pieces;
        const char* phonetic;
    };
    const Case kCases[] = {
        {"今日は雨です。", "今日は/W|雨です。/WS", "キョ’ーワ＄Ｗ　ア＊メデス％＄Ｗ＄Ｓ．"},
        // A comma ends a word and a unit, not a sentence.
        {"今日は、雨です。", "今日は、/W|雨です。/WS", "キョ’ーワ＄Ｗ，ア’メデス％＄Ｗ＄Ｓ．"},
        {"今日は雨？東京です。", "今日は/W|雨？/WS|東京です。/WS",
         "キョ’ーワ＄Ｗ　ア＊メ＄Ｗ＄Ｓ？トーキョーデス＄Ｗ＄Ｓ．"},
        // Spaces before the first word and after the last stay in the pieces.
        {" 今日は雨です。  ", " 今日は/W|雨です。  /WS", "キョ’ーワ＄Ｗ　ア＊メデス％＄Ｗ＄Ｓ．"},
        // Half-width input comes back as it was given.
        {"ｱｲｳ本。", "ｱｲｳ/W|本。/WS", "アイウ＄Ｗホ’ン＄Ｗ＄Ｓ．"},
        // A character without a dictionary word is a word of its own (a silent one).
        {"今日は■雨です。", "今日は/W|■/W|雨です。/WS", "キョ’ーワ＄Ｗ＄Ｗ，ア’メデス％＄Ｗ＄Ｓ．"},
        // Brackets go with the words inside them.
        {"「今日は」", "「今日は」/WS", "キョ’ーワ＄Ｗ＄Ｓ，"},
        // A "・" that is not read joins the word after it.
        {"雨・いい", "雨/W|・いい/WS", "ア’メ＄Ｗ，イ’イ＄Ｗ＄Ｓ，"},
        // A command tag goes with the piece of the word after it; tags the words stand for are
        // inside their pieces.
        {"<速さ5>今日は雨です。", "<速さ5>今日は/W|雨です。/WS",
         "Ｓ５　キョ’ーワ＄Ｗ　ア＊メデス％＄Ｗ＄Ｓ．"},
        {"今日は<ルビ:雨:あめ>です。", "今日は/W|<ルビ:雨:あめ>です。/WS",
         "キョ’ーワ＄Ｗ　ア’メデ＊ス％＄Ｗ＄Ｓ．"},
        {"今日は雨です<ポーズなし>。", "今日は/W|雨です<ポーズなし>。/WS",
         "キョ’ーワ＄Ｗ　ア＊メデス％＠０＄Ｗ＄Ｓ．"},
        // A digit-reading tag is a piece of its own between its comma words.
        {"本<棒読み:12>本", "本/W|<棒読み:12>/W|本/WS",
         "ホ’ン＄Ｗ，イチニ’ー＄Ｗ，ホ’ン＄Ｗ＄Ｓ，"},
        // Only commands: no word, so no marker, and the text as one piece of kind 0.
        {"<速さ5>", "<速さ5>", "Ｓ５，"},
        // Punctuation alone: every word piece keeps its marker though no word is spoken.
        {"、。", "、/W|。/WS", "，＄Ｗ．＄Ｗ＄Ｓ"},
        {"」■。", "」/W|■/W|。/WS", "．＄Ｗ＄Ｗ＄Ｗ＄Ｓ"},
    };
    for (const Case& c : kCases) {
        const Divided d = divide(sjis(c.text));
        EXPECT_EQ(d.pieces, c.pieces) << c.text;
        EXPECT_EQ(d.phonetic, c.phonetic) << c.text;
    }
}

TEST_F(TextDivision, DivisionModeChoosesTheMarkers) {
    struct Case {
        int32_t mode;
        const char* phonetic;
        const char* pieces;
    };
    const Case kCases[] = {
        {0, "キョ’ーワ　ア＊メデス％．", ""},
        {1, "キョ’ーワ　ア＊メデス％＄Ｓ．", "今日は/W|雨です。/WS"},
        {2, "キョ’ーワ＄Ｗ　ア＊メデス％＄Ｗ．", "今日は/W|雨です。/WS"},
        {3, "キョ’ーワ＄Ｗ　ア＊メデス％＄Ｗ＄Ｓ．", "今日は/W|雨です。/WS"},
    };
    for (const Case& c : kCases) {
        const Divided d = divide(sjis("今日は雨です。"), c.mode);
        EXPECT_EQ(d.phonetic, c.phonetic) << c.mode;
        EXPECT_EQ(d.pieces, c.pieces) << c.mode;
    }
    // Without a list nothing is divided whatever the mode.
    const std::string text = sjis("今日は雨です。");
    Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
    ASSERT_EQ(LNG2_analyzeA(handle_, &record, nullptr, 3), 0);
    EXPECT_EQ(utf8(record.result), "キョ’ーワ　ア＊メデス％．");
    LNG2_freeMem(record.result);
}

TEST_F(TextDivision, KatakanaCoveredCharacterByCharacterIsOnePiece) {
    // ア, イ and ウ are single-character fallbacks: the run reads as one word.
    EXPECT_EQ(divide(sjis("アイウ本です。")).pieces, "アイウ/W|本です。/WS");
    EXPECT_EQ(divide(sjis("本アイウ")).pieces, "本/W|アイウ/WS");
}

TEST_F(TextDivision, PiecesOfAllUnitsOfACallJoinToItsText) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += sjis(i % 3 == 0 ? "今日は、 雨です。" : "東京は■本です？");
    Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
    Lng2DivText* list = nullptr;
    ASSERT_EQ(LNG2_analyzeA(handle_, &record, &list, 3), 0);
    std::string joined;
    size_t words = 0;
    for (const Lng2DivText* n = list; n != nullptr; n = n->next) {
        joined += n->text;
        if (n->kind & LNG2DIV_WORD) ++words;
    }
    EXPECT_EQ(joined, text);
    const std::string result(record.result, record.resultLength);
    const std::string mark = sjis("＄Ｗ");
    size_t marks = 0;
    for (size_t at = result.find(mark); at != std::string::npos; at = result.find(mark, at + 2))
        ++marks;
    EXPECT_EQ(marks, words);
    LNG2_freeMem(record.result);
    LNG2_freeDivTextA(list);
}

TEST_F(TextDivision, WideFormGivesTheSamePiecesInUtf16) {
    const std::u16string text = lngtest::utf16(" 今日は、雨です。東京ですか？");
    Lng2AnalyzeRecordW record{reinterpret_cast<const LNG2_WCHAR*>(text.c_str()), nullptr, 3, 0, 0};
    Lng2DivTextW* list = nullptr;
    ASSERT_EQ(LNG2_analyzeW(handle_, &record, &list, 3), 0);
    std::u16string joined;
    size_t pieces = 0;
    for (const Lng2DivTextW* n = list; n != nullptr; n = n->next, ++pieces) {
        ASSERT_NE(n->text, nullptr);
        joined += reinterpret_cast<const char16_t*>(n->text);
    }
    EXPECT_EQ(joined, text);
    const std::string narrow = divide(sjis(" 今日は、雨です。東京ですか？")).pieces;
    EXPECT_EQ(pieces, 1 + static_cast<size_t>(std::count(narrow.begin(), narrow.end(), '|')));
    LNG2_freeMem(record.result);
    LNG2_freeDivTextW(list);
}

}  // namespace
}  // namespace kvxlang::testing
