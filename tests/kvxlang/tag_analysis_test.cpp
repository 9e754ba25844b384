// In-text tags read through the whole analysis: each becomes its command, mark or reading in
// the phonetic string, and a tag that fails its tests is read as text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kvxlang/kvxlang.h"
#include "lattice_test_support.h"
#include "lng_test_support.h"

namespace kvxlang::testing {
namespace {

const char kWords[] =
    "あ\tア\t0\t10\t-\t0\n"
    "い\tイ\t0\t10\t-\t0\n"
    "か\tカ\t0\t10\t-\t0\n"
    "な\tナ\t0\t10\t-\t0\n"
    "男\tオトコ\t0\t10\t-\t0\n"
    "声\tコエ\t0\t10\t-\t0\n"
    "６\tロク\t0\t10\t-\t0\n"
    "１\tイチ\t0\t10\t-\t0\n"
    "２\tニ\t0\t10\t-\t0\n"
    "＜\tショーナリ\t0\t10\t-\t0\n"
    "＞\tダイナリ\t0\t10\t-\t0\n"
    "漢字\tカンジ\t1\t10\t-\t0\n"
    "。\t-\t*\t534\t-\t0\n";

class TagAnalysis : public ::testing::Test {
  protected:
    void SetUp() override {
        writeCompiledDictionary(file_.path(), kWords);
        Lng2DictionarySet set{};
        set.systemPath = file_.path();
        ASSERT_EQ(LNG2_createA(&handle_, &set, 0), 0);
    }
    void TearDown() override { LNG2_destroy(handle_); }

    std::string analyse(const std::string& utf8Text) {
        const std::string text = sjis(utf8Text);
        Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
        const int32_t code = LNG2_analyzeA(handle_, &record, nullptr, 0);
        EXPECT_EQ(code, 0) << utf8Text;
        std::string out =
            record.result ? utf8(std::string(record.result, record.resultLength)) : "";
        LNG2_freeMem(record.result);
        return out;
    }

    lngtest::TempFile file_;
    LNG2_HANDLE handle_ = nullptr;
};

TEST_F(TagAnalysis, EveryTagBecomesItsCommandMarkOrReading) {
    struct Case {
        const char* text;
        const char* phonetic;
    };
    const Case kCases[] = {
        {"＜男声３＞あ", "Ｍ３　ア，"},
        {"＜女声１＞あ", "Ｆ１　ア，"},
        {"＜高さ５＞あ", "Ｐ５　ア，"},
        {"＜速さ７＞あ", "Ｓ７　ア，"},
        {"＜速さ７＞", "Ｓ７，"},
        {"＜音量０＞あ", "Ｖ０　ア，"},
        {"＜音質１＞あ", "Ｔ１　ア，"},
        {"＜抑揚３＞あ", "Ｉ３　ア，"},
        {"＜速度表９＞あ", "Ｌ９　ア，"},
        {"＜定型音６４＞", "＃６４，"},
        {"＜定型音１２＞あ", "＃１２　ア，"},
        {"あ＜定型音２＞い", "ア＃２イ，"},
        {"＜発音：漢字：カ’ンジ＞", "カ’ンジ，"},
        {"＜ルビ：漢字：かんじ＞", "カ’ンジ，"},      // the text's own reading and accent
        {"＜ルビ：漢字：かなかな＞", "カナ’カナ，"},  // the written reading, accented
        {"＜ルビ：：かなかな＞", "カナカナ，"},       // kana rewriting comes after the accent
        {"＜ルビ：：カナカナ＞", "カナ’カナ，"},
        {"＜棒読み：１２＞", "イチニ，"},
        {"＜男声６＞", "ショーナリオトココエロクダ’イナリ，"},
        {"＜抑揚４＞", "ショーナリダ’イナリ，"},
        {"＜定型音６５＞", "ショーナリロ’ク，ダイナリ，"},
        {"＜ルビ：漢字：ーか＞", "ショーナリカ’ンジ，カダ’イナリ，"},
        {"＜ルビ：漢字＞", "ショーナリカンジダ’イナリ，"},
        {"＜速さ７", "ショーナリ，"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(analyse(c.text), c.phonetic) << c.text;
    }
}

TEST_F(TagAnalysis, NoPauseMarksTheFollowingPunctuation) {
    EXPECT_NE(analyse("あ＜ポーズなし＞。").find("＠０"), std::string::npos);
    // Before a character that ends no unit the tag is text.
    EXPECT_EQ(analyse("あ＜ポーズなし＞か").find("＠０"), std::string::npos);
}

TEST_F(TagAnalysis, TagsAreTextWhileTagsAreOffOrSymbolsAreRead) {
    ASSERT_EQ(LNG2_setProperty(handle_, LNG2PROP_TEXTCOMMAND, 0), 0);
    EXPECT_EQ(analyse("＜速さ７＞"), analyse("＜速さ＞"));
    ASSERT_EQ(LNG2_setProperty(handle_, LNG2PROP_TEXTCOMMAND, 1), 0);
    ASSERT_EQ(LNG2_setProperty(handle_, LNG2PROP_SIGNMODE, 2), 0);
    EXPECT_EQ(analyse("＜速さ７＞").find("Ｓ７"), std::string::npos);
}

}  // namespace
}  // namespace kvxlang::testing
