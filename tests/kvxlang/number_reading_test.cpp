// Numbers, counters and everyday symbols read through the whole analysis over the default
// dictionary (skipped when the build has not made it), and digit strings of any length and
// odd separators read without harm.
#include "kvxlang/reading/number_reading.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lng_test_support.h"
#include "platform/win32.h"

namespace {

using lngtest::sjis;

// The katakana of a phonetic string: its morae without marks, commands or boundaries.
std::string katakanaOf(const char* phonetic) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(phonetic);
    for (size_t i = 0; p[i] != 0 && p[i + 1] != 0;) {
        const bool lead = (p[i] >= 0x81 && p[i] <= 0x9F) || (p[i] >= 0xE0 && p[i] <= 0xFC);
        if (!lead) {
            ++i;
            continue;
        }
        const unsigned c = p[i] << 8 | p[i + 1];
        if ((c >= 0x8340 && c <= 0x8396) || c == 0x815B) {
            out.push_back(static_cast<char>(p[i]));
            out.push_back(static_cast<char>(p[i + 1]));
        }
        i += 2;
    }
    return out;
}

class NumberReadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string path = KVX_BINARY_DIR "/data/system.dic";
        if (!std::filesystem::exists(path)) {
            GTEST_SKIP() << "no default dictionary at " << path;
        }
        Lng2DictionarySet set{};
        set.systemPath = path.c_str();
        ASSERT_EQ(LNG2_createA(&handle_, &set, 0), 0);
    }
    void TearDown() override {
        if (handle_ != nullptr) {
            EXPECT_EQ(LNG2_destroy(handle_), 0);
        }
    }

    // The phonetic string of a whole text (Shift_JIS in and out); empty on failure.
    std::string phonetic(const std::string& text) {
        Lng2AnalyzeRecord record{text.c_str(), nullptr, LNG2MODE_ALL, 0, 0};
        const int32_t rc = LNG2_analyzeA(handle_, &record, nullptr, 0);
        EXPECT_EQ(rc, 0);
        std::string out = record.result != nullptr ? record.result : "";
        if (record.result != nullptr) LNG2_freeMem(record.result);
        return out;
    }
    std::string reading(const std::string& text) { return katakanaOf(phonetic(text).c_str()); }

    LNG2_HANDLE handle_ = nullptr;
};

struct Case {
    const char* text;
    const char* reading;
};

TEST_F(NumberReadingTest, DigitStringsReadWithPlaceValues) {
    const Case kCases[] = {
        {"１０", "ジュー"},
        {"１０００", "セン"},
        {"１００００", "イチマン"},
        {"１０００００００", "イッセンマン"},
        {"１００００００００", "イチオク"},
        {"００７", "ゼロゼロナナ"},  // a leading zero starts a string read digit by digit
        {"１９９９年", "センキューヒャクキュージューキューネン"},
        {"３００", "サンビャク"},
        {"６００", "ロッピャク"},
        {"８０００", "ハッセン"},
        {"３０００", "サンゼン"},
        {"０", "ゼロ"},
        {"1,500", "センゴヒャク"},
        // 24 digits are still a number; a one before 千 is said outside the lowest group.
        {"１２３４５６７８９０１２３４５６７８９０１２３４",
         "イッセンニヒャクサンジューヨンガイゴセンロッピャクナナジューハッケーキューセンジューニ"
         "チョーサンゼンヨンヒャクゴジューロクオクナナセンハッピャクキュージューマン"
         "センニヒャクサンジューヨン"},
        {"１２３４５６７８９０１２３４５６７８９０１２３４５",
         "イチニーサンヨンゴーロクナナハチキューゼロイチニーサンヨンゴーロクナナハチキューゼロ"
         "イチニーサンヨンゴ"},  // 25 digits are read one by one, in pairs
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reading(sjis(c.text)), sjis(c.reading));
    }
}

TEST_F(NumberReadingTest, CountersTakeTheSoundChangesOfSpokenJapanese) {
    const Case kCases[] = {
        {"８本", "ハッポン"},
        {"３本", "サンボン"},
        {"４匹", "ヨンヒキ"},
        {"１匹", "イッピキ"},
        {"８分", "ハップン"},
        {"３分", "サンプン"},
        {"７つ", "ナナツ"},
        {"１つ", "ヒトツ"},
        {"１０個", "ジュッコ"},
        {"１人", "ヒトリ"},
        {"２人", "フタリ"},
        {"４人", "ヨニン"},
        {"１００人", "ヒャクニン"},
        {"２１人", "ニジューイチニン"},
        {"１日", "ツイタチ"},
        {"２０日", "ハツカ"},
        {"１４日", "ジューヨッカ"},
        {"３１日", "サンジューイチニチ"},
        {"４月", "シガツ"},
        {"９時", "クジ"},
        {"３ヶ月", "サンカゲツ"},
        {"４年", "ヨネン"},
        {"２０歳", "ハタチ"},
        {"２０歳以上", "ハタチイジョー"},
        {"３２０歳", "サンビャクニジュッサイ"},
        {"１８歳", "ジューハッサイ"},
        {"６歳", "ロクサイ"},
        {"１７日", "ジューシチニチ"},
        {"１９日", "ジュークニチ"},
        {"第３章", "ダイサンショー"},
        {"３万人", "サンマンニン"},
        {"３０分間", "サンジュップンカン"},
        {"何本", "ナンボン"},
        {"何人", "ナンニン"},
        {"３０分から", "サンジュップンカラ"},
        {"５人が", "ゴニンガ"},
        {"３本目", "サンボンメ"},
        {"２日目", "フツカメ"},
        {"７日間", "ナノカカン"},
        {"１日間", "イチニチカン"},  // not ３ 万人 (バンニン)
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reading(sjis(c.text)), sjis(c.reading));
    }
}

TEST_F(NumberReadingTest, SeparatorsSignsAndNotations) {
    const Case kCases[] = {
        {"３．１４", "サンテンイチヨン"},
        {"１．５", "イッテンゴ"},
        {"－５", "マイナスゴ"},
        {"￥１，５００", "センゴヒャクエン"},
        {"＄２０", "ニジュードル"},
        {"７８０円", "ナナヒャクハチジューエン"},
        {"２５％", "ニジューゴパーセント"},
        {"１０：３０", "ジュージサンジュップン"},
        {"１０：００", "ジュージ"},
        {"１２／１６", "ジューニガツジューロクニチ"},
        {"２０２４／１／５", "ニセンニジューヨネンイチガツイツカ"},
        {"２／５", "ゴブンノニ"},
        {"１０〜２０", "ジューカラニジュー"},
        {"電話０３－１２３４", "デンワゼロサンイチニーサンヨン"},
        {"☆と★", "シロボシトクロボシ"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reading(sjis(c.text)), sjis(c.reading));
    }
}

TEST_F(NumberReadingTest, LetterRunsAreSpelledAndKatakanaRunsJoined) {
    const Case kCases[] = {
        {"ＸＹＺ", "エックスワイゼット"},  // one-letter words read their names
        {"ＸＪＱ", "エックスジェーキュー"},
        {"ＮＨＫ", "エヌエイチケイ"},  // a word the dictionary knows stays
        {"ＵＳＢメモリ", "ユーエスビーメモリ"},
        {"１００ｍ", "ヒャクメートル"},        // a letter alone may be a unit
        {"東京－大阪", "トーキョーオーサカ"},  // a dash between words is silent
        {"ヌリメコテホサナウケロミヨツハレキモタソ", "ヌリメコテホサナウケロミヨツハレキモタソ"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reading(sjis(c.text)), sjis(c.reading));
    }
    // A katakana run too long for one word is cut into words of at most 16 morae from its end;
    // the last takes the loanword accent, the others none, so one accent remains.
    EXPECT_EQ(phonetic(sjis("ヌリメコテホサナウケロミヨツハレキモタソ")),
              sjis("ヌリメコテホサナウケロミヨツハレキモ’タソ，"));
}

// Accents of numbers (Tokyo): a lone 十 before the rest of the number is one expression with it.
TEST_F(NumberReadingTest, NumeralAccents) {
    const Case kCases[] = {
        {"１３", "ジュ’ーサン，"},         {"１５", "ジュ’ーゴ，"},
        {"１１３", "ヒャクジュ’ーサン，"}, {"１５万円", "ジューゴマ’ンエン，"},
        {"１３人", "ジューサンニ’ン，"},   {"３００", "サ’ンビャク，"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(phonetic(sjis(c.text)), sjis(c.reading));
    }
}

// A fraction is read denominator first; the word markers of its pieces stay spread over it
// instead of piling up at its end.
TEST_F(NumberReadingTest, FractionMarkersStayWithTheirWords) {
    for (const char* text : {"２／５です", "１／３", "３／４の"}) {
        SCOPED_TRACE(text);
        const std::string input = sjis(text);
        Lng2AnalyzeRecord record{input.c_str(), nullptr, LNG2MODE_ALL, 0, 0};
        Lng2DivText* divided = nullptr;
        ASSERT_EQ(LNG2_analyzeA(handle_, &record, &divided, 2), 0);
        const std::string out = record.result != nullptr ? record.result : "";
        const std::string marker = sjis("＄Ｗ");
        size_t markers = 0;
        for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 2))
            ++markers;
        size_t wordPieces = 0;
        std::string joined;
        for (const Lng2DivText* d = divided; d != nullptr; d = d->next) {
            joined += d->text;
            if (d->kind & 2) ++wordPieces;
        }
        EXPECT_EQ(joined, input);
        EXPECT_EQ(markers, wordPieces) << "one marker per word piece";
        EXPECT_EQ(out.find(marker + marker), std::string::npos) << out;
        if (record.result != nullptr) LNG2_freeMem(record.result);
        LNG2_freeDivTextA(divided);
    }
}

// The W form reads the signs that code page 932 lacks, and its divided text gives the caller's
// own characters back, piece by piece.
TEST_F(NumberReadingTest, WideTextReadsTheEuroAndYenSigns) {
    struct WideCase {
        std::u16string text;
        const char* reading;
    };
    const WideCase kCases[] = {
        {u"\u20AC30", "サンジューユーロ"},                                  // €30
        {u"\u00A51,500", "センゴヒャクエン"},                               // ¥1,500
        {u"\u20AC", "ユーロ"},                                              // a lone sign
        {u"\u20AC1,200\u3068\u00A5100", "センニヒャクユーロトヒャクエン"},  // €1,200と¥100
        {u"\uE000\u3002", ""},  // the private character of the euro's code is no euro
    };
    for (const WideCase& c : kCases) {
        SCOPED_TRACE(c.reading);
        Lng2AnalyzeRecordW record{c.text.c_str(), nullptr, LNG2MODE_ALL, 0, 0};
        Lng2DivTextW* divided = nullptr;
        ASSERT_EQ(LNG2_analyzeW(handle_, &record, &divided, 3), 0);
        std::string narrow;
        for (const LNG2_WCHAR* p = record.result; p != nullptr && *p != 0; ++p) {
            char bytes[4];
            const int n = WideCharToMultiByte(932, 0, reinterpret_cast<LPCWSTR>(p), 1, bytes,
                                              sizeof bytes, nullptr, nullptr);
            if (n > 0) narrow.append(bytes, static_cast<size_t>(n));
        }
        EXPECT_EQ(katakanaOf(narrow.c_str()), sjis(c.reading));
        std::u16string joined;
        for (const Lng2DivTextW* d = divided; d != nullptr; d = d->next)
            if (d->text != nullptr) joined += reinterpret_cast<const char16_t*>(d->text);
        EXPECT_EQ(joined, c.text) << "the pieces give the text back as written";
        if (record.result != nullptr) LNG2_freeMem(record.result);
        LNG2_freeDivTextW(divided);
    }
}

TEST_F(NumberReadingTest, NumericModesChooseNumbersOrDigits) {
    struct ModeCase {
        int32_t mode;
        const char* text;
        const char* reading;
    };
    const ModeCase kCases[] = {
        {2, "００７", "ナナ"},
        {3, "２５", "ニーゴー"},
        {3, "１２３", "イチニーサン"},
        {1, "１．５", "イッテンゴ"},
        {2, "３．１４", "サンテンジューヨン"},
    };
    for (const ModeCase& c : kCases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(LNG2_setProperty(handle_, LNG2PROP_NUMERICMODE, c.mode), 0);
        EXPECT_EQ(reading(sjis(c.text)), sjis(c.reading));
    }
}

TEST_F(NumberReadingTest, LongDigitStringsAndOddSeparatorsAreReadWithoutHarm) {
    const std::string pieces[] = {"１", "０", "．", "，", "－", "：",
                                  "／", "￥", "％", "　", "人", "つ"};
    std::string text;
    for (int i = 0; i < 400; ++i) text += sjis(pieces[(i * 7 + i / 3) % 12]);
    for (int mode = 1; mode <= 3; ++mode) {
        ASSERT_EQ(LNG2_setProperty(handle_, LNG2PROP_NUMERICMODE, mode), 0);
        EXPECT_FALSE(phonetic(text).empty());
        std::string digits;
        for (int i = 0; i < 600; ++i) digits += sjis(i % 10 == 0 ? "０" : "９");
        EXPECT_FALSE(phonetic(digits).empty());
    }
}

TEST(LoanwordAccent, ThirdMoraFromTheEndMovedOffMoraeThatCannotCarryIt) {
    const Case kCases[] = {
        {"テレビ", "1"},   {"スーパー", "1"},   {"ロンドン", "1"},
        {"パソコン", "2"}, {"ワシントン", "2"}, {"ジャケット", "2"},
        {"パン", "1"},     {"ア", "0"},         {"ホゲラッタ", "3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string s = sjis(c.text);
        std::vector<uint16_t> codes;
        for (size_t i = 0; i + 1 < s.size(); i += 2)
            codes.push_back(static_cast<uint16_t>(static_cast<unsigned char>(s[i]) << 8 |
                                                  static_cast<unsigned char>(s[i + 1])));
        EXPECT_EQ(kvxlang::loanwordAccent(codes.data(), codes.size()), std::atoi(c.reading));
    }
}

}  // namespace
