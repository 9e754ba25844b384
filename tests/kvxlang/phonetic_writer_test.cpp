#include "kvxlang/reading/phonetic_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/mora_table.h"
#include "tests/kvxlang/phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::command;
using testing::fixedSound;
using testing::literal;
using testing::noEntry;
using testing::punct;
using testing::TestUnit;
using testing::W;
using testing::word;

constexpr unsigned kBoth = kDivisionWordMarks | kDivisionSentenceMarks;

struct Case {
    const char* name;
    std::vector<W> words;
    const char* expected;
    unsigned mode = 0;
    bool readSymbols = false;
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestUnit t(c.words, c.readSymbols);
        ASSERT_EQ(t.writeWithPhraseAccents(c.mode), 0);
        EXPECT_EQ(t.result(), c.expected);
    }
}

TEST(PhoneticWriter, PunctuationAndCommands) {
    runCases({
        {"lone full stop", {punct("。")}, "．"},
        {"lone full stop without pause", {punct("。").flags(kFlagNoPause)}, "＠０．"},
        {"lone question", {punct("？")}, "？"},
        {"lone comma with no-pause keeps its pause", {punct("、").flags(kFlagNoPause)}, "，"},
        {"speed command alone", {command(kCommandSpeed, 7)}, "Ｓ７，"},
        {"speed command before words",
         {command(kCommandSpeed, 7), word("ハイ"), punct("。")},
         "Ｓ７　ハイ．"},
        {"command run",
         {command(kCommandFemaleVoice, 3), command(kCommandVolume, 9), command(kCommandPitch, 1)},
         "Ｆ３Ｖ９Ｐ１，"},
        {"command before removed words", {command(kCommandSpeed, 7), punct("。")}, "Ｓ７，"},
        {"fixed sound 64 alone", {fixedSound(64)}, "＃６４，"},
        {"fixed sound 64 before words",
         {fixedSound(64), word("ハイ"), punct("。")},
         "＃６４　ハイ．"},
        {"fixed sound between words",
         {word("ハイ"), fixedSound(5), word("イイエ"), punct("。")},
         "ハイ＃５イイエ．"},
        {"fixed sound ends the unit",
         {word("ハイ"), fixedSound(12).flags(kFlagNoPause)},
         "ハイ＃１２＠０，"},
        {"no-pause before the final mark",
         {word("ハイ"), punct("。").flags(kFlagNoPause)},
         "ハイ＠０．"},
        {"question after a word", {word("ハイ"), punct("？")}, "ハイ？"},
        {"comma between words", {word("ハイ"), punct("、"), word("イイエ")}, "ハイ，イイエ，"},
        {"second comma in a row keeps its pause",
         {word("ハイ"), punct("、"), punct("、"), word("イイエ")},
         "ハイ，，イイエ，"},
        {"read question mark",
         {word("ハイ"), punct("？").read("ハテナ")},
         "ハイ，ハテナ．",
         0,
         true},
        {"word without entry is dropped", {noEntry(), word("ハイ"), punct("。")}, "ハイ．"},
        {"minor boundary", {word("ハイ").state(7), word("イイエ")}, "ハイ　イイエ，"},
        {"every boundary mark",
         {word("ア").state(1), word("イ").state(2), word("ウ").state(3), word("エ").state(4),
          word("オ").state(5), word("カ").state(6), word("キ").state(7), word("ク").state(2)},
         "ア？イ．ウ，エ・オ／／カ／キ　ク．"},
    });
}

TEST(PhoneticWriter, AccentMarks) {
    runCases({
        {"nucleus on the first mora", {word("ハナ").accent(1), punct("。")}, "ハ’ナ．"},
        {"nucleus on the last mora is not written",
         {word("ハシ").accent(2), punct("。")},
         "ハシ．"},
        {"flat phrase", {word("ハシ").accent(0), punct("。")}, "ハシ．"},
        {"mark type 1", {word("テンキ").phrase(1, 1), punct("。")}, "テ＊ンキ％．"},
        {"mark type 2", {word("テンキ").phrase(1, 2), punct("？")}, "テ”ンキ？"},
        {"nucleus counted across the words of a phrase",
         {word("キョー"), word("ワ").klass(9).phrase(1)},
         "キョ’ーワ，"},
        {"nucleus on the phrase's last word but not its last mora",
         {word("ワタシ"), word("タチ").phrase(4)},
         "ワタシタ’チ，"},
        {"nucleus of a later phrase", {word("ア").state(7), word("ハナ").phrase(1)}, "ア　ハ’ナ，"},
        {"one nucleus in a phrase broken by a fixed sound",
         {word("アカ"), fixedSound(3), word("サタ").phrase(1)},
         "ア’カ＃３サタ，"},
        {"user accent mark", {word("アカ’イ").user(), punct("。")}, "アカ’イ．"},
    });
}

TEST(PhoneticWriter, MoraeAndTheirMarks) {
    runCases({
        {"geminate and long vowel dropped at the start", {word("ッーア")}, "ア，"},
        {"geminate kept inside a phrase, long vowel after it dropped",
         {word("カ"), word("ッーア")},
         "カッア，"},
        {"geminate dropped after a boundary", {word("カ").state(7), word("ッア")}, "カ　ア，"},
        {"normalised forms", {word("ヴァヵヶヮァテュ")}, "バカケワアチュ，"},
        {"devoiced before a voiceless consonant", {word("キシ")}, "キ％シ，"},
        {"hold-off after a devoiced mora", {word("キシツ")}, "キ％シツ，"},
        {"no devoicing before h", {word("キハ")}, "キハ，"},
        {"no devoicing before a voiced mora", {word("キガ")}, "キガ＆，"},
        {"sentence-final su after the nucleus", {word("デス").accent(1), punct("。")}, "デ’ス％．"},
        {"question-final su stays voiced", {word("デス").accent(1), punct("？")}, "デ’ス？"},
        {"sentence-final su of a flat phrase stays voiced",
         {word("デス").accent(0), punct("。")},
         "デス．"},
        {"devoiced across into a particle", {word("アキ"), word("カラ").klass(9)}, "アキ％カラ，"},
        {"not across into an ordinary word", {word("アキ"), word("カラ")}, "アキカラ，"},
        {"not across a boundary", {word("アキ").state(7), word("カラ").klass(9)}, "アキ　カラ，"},
        {"nasal g inside a word", {word("カガミ")}, "カガ＆ミ，"},
        {"no nasal g after a geminate", {word("バッグ")}, "バッグ，"},
        {"nasal g at the start of a particle",
         {word("ワタシ"), word("ガ").klass(9)},
         "ワタシガ＆，"},
        {"no nasal g at the start of an ordinary word", {word("ガッコー")}, "ガッコー，"},
        {"written nasal form", {word("カ゜ッコ")}, "ガ＆ッコ，"},
    });
}

TEST(PhoneticWriter, WordAndSentenceMarkers) {
    runCases({
        {"last word with both flags",
         {word("ハイ"), punct("。").ends(true, true)},
         "ハイ＄Ｗ＄Ｓ．",
         kBoth},
        {"markers not asked for", {word("ハイ"), punct("。").ends(true, true)}, "ハイ．", 0},
        {"only word markers",
         {word("ハイ"), punct("。").ends(true, true)},
         "ハイ＄Ｗ．",
         kDivisionWordMarks},
        {"a removed word's end is written beside the one before it, each with its marker",
         {word("ハイ").ends(true), punct("。").ends(true, true)},
         "ハイ＄Ｗ＄Ｗ＄Ｓ．",
         kBoth},
        {"a removed first word's end goes with the word after it",
         {punct("「").ends(true), word("ハイ").ends(true), word("ワ").klass(9).ends(true)},
         "ハイ＄Ｗ＄Ｗワ＄Ｗ，",
         kDivisionWordMarks},
        {"word marker inside a phrase",
         {word("ワタシ").ends(true), word("ワ").klass(9).ends(true)},
         "ワタシ＄Ｗワ＄Ｗ，",
         kDivisionWordMarks},
        {"word marker before a boundary inside the unit",
         {word("ハイ").state(7).ends(true, true), word("イイエ").ends(true, true)},
         "ハイ＄Ｗ　イイエ＄Ｗ＄Ｓ，",
         kBoth},
        {"all words removed", {punct("。")}, "．＄Ｗ＄Ｓ", kBoth},
        {"split word has no marker between its parts",
         {word("ニホン＿ギンコー").user().ends(true)},
         "ニホンギンコー＄Ｗ，",
         kDivisionWordMarks},
        {"the last part's accent stands until the accent rules combine the parts",
         {word("ニ’ホン＿ギ’ンコー").user()},
         "ニ’ホンギンコー，"},
        {"two split words keep the marker between them",
         {word("アイ＿ウエ").user().ends(true), word("ナニ＿ヌネ").user().ends(true)},
         "アイウエ＄Ｗナニヌネ＄Ｗ，",
         kDivisionWordMarks},
        {"separator first only flattens", {word("＿アカ").user()}, "アカ，"},
    });
}

TEST(PhoneticWriter, LiteralReadingsAreCopied) {
    runCases({
        {"literal after a word",
         {word("ハイ").state(7), literal("ヨ’ロシク")},
         "ハイ　ヨ’ロシク，"},
    });
    // A literal longer than the phrase buffer's first reservation grows the buffer.
    std::string longText;
    for (int i = 0; i < 400; ++i) longText += "ア";
    TestUnit t({literal(longText.c_str())});
    ASSERT_EQ(t.write(0), 0);
    EXPECT_EQ(t.result(), longText + "，");
}

TEST(PhoneticWriter, LongReadingsAndLongUnitsAreCut) {
    std::string reading;
    for (int i = 0; i < 40; ++i) reading += "カ";
    TestUnit one({word(reading.c_str())});
    ASSERT_EQ(one.write(0), 0);
    std::string expected;
    for (int i = 0; i < 32; ++i) expected += "カ";
    EXPECT_EQ(one.result(), expected + "，");

    std::vector<W> many(600, word("ア"));
    TestUnit t(many);
    ASSERT_EQ(t.write(0), 0);
    const std::string out = t.result();
    EXPECT_EQ(out.size(), (512 + 1) * 3u);  // 512 morae and the final comma, 3 UTF-8 bytes each
    EXPECT_EQ(t.chunks.back().firstWord, nullptr);
}

TEST(PhoneticWriter, EmptyUnitsWriteNothing) {
    TestUnit empty({});
    EXPECT_EQ(empty.write(kBoth), 0);
    EXPECT_EQ(empty.result(), "");

    TestUnit noChunks({word("ハイ")});
    noChunks.unit.firstChunk = noChunks.unit.lastChunk = nullptr;
    EXPECT_EQ(noChunks.write(kBoth), 0);
    EXPECT_EQ(noChunks.result(), "");
}

TEST(PhoneticWriter, PreparationCountsChunkMoraeAndPassesStates) {
    TestUnit t(
        {word("ワタシ"), punct("、"), word("ガ").klass(9).state(7), word("イク"), punct("。")});
    ASSERT_EQ(prepareUnitNodes(t.unit), 0);
    // The comma's pause moved to the word before it; the full stop's to the last word.
    EXPECT_EQ(t.nodes[0].boundaryState, kStateCommaPause);
    EXPECT_EQ(t.nodes[3].boundaryState, kStateSentenceEnd);
    EXPECT_EQ(t.unit.lastNode, &t.nodes[3]);
    std::vector<std::pair<int, int>> counts;
    for (PhraseChunk* c = t.unit.firstChunk; c; c = c->next)
        counts.push_back({c->index, c->cumulativeMorae});
    const std::vector<std::pair<int, int>> expected = {{0, 3}, {1, 4}, {2, 6}};
    EXPECT_EQ(counts, expected);
}

TEST(PhoneticWriter, OwnReadingEndsAtSpaceAndIsPreferred) {
    TestUnit t({word("カキ")});
    const std::string own = testing::sjis("アイ　ウエ");
    t.nodes[0].ownReading = own.c_str();
    ASSERT_EQ(t.write(0), 0);
    EXPECT_EQ(t.result(), "アイ，");
}

// ---- every written string follows the grammar of the phonetic symbol string ----

// Checks one unit's string; returns an empty string or what is wrong, and counts the morae.
class GrammarChecker {
  public:
    explicit GrammarChecker(const std::string& s) {
        for (size_t i = 0; i + 1 < s.size(); i += 2)
            codes_.push_back(static_cast<uint16_t>(static_cast<unsigned char>(s[i]) << 8 |
                                                   static_cast<unsigned char>(s[i + 1])));
        if (s.size() % 2) error_ = "odd length";
    }

    std::string check() {
        if (!error_.empty()) return error_;
        if (isCommandLetter(peek())) {
            while (isCommandLetter(peek())) {
                ++pos_;
                if (!digits(1, 2)) return fail("command value");
            }
            if (!take(0x8140) && !take(0x8143)) return fail("after commands");
        }
        const size_t save = pos_;
        take2(0x8197, 0x824F);
        if (isPauseMark(peek())) {
            ++pos_;
        } else {
            pos_ = save;
        }
        while (take2(0x8190, 0x8276)) {
        }
        take2(0x8190, 0x8272);
        // A lone mark or markers that do not end the string are a phrase without morae.
        if (pos_ != codes_.size()) pos_ = save;
        while (pos_ < codes_.size()) {
            std::string e = phrase();
            if (!e.empty()) return e;
        }
        return {};
    }

    int morae() const { return morae_; }

  private:
    static bool isCommandLetter(uint16_t c) {
        return c == 0x826C || c == 0x8265 || c == 0x8272 || c == 0x8275 || c == 0x8273 ||
               c == 0x8268 || c == 0x826B || c == 0x8194 || c == 0x826F;
    }
    static bool isPauseMark(uint16_t c) {
        return c == 0x8148 || c == 0x8144 || c == 0x8143 || c == 0x8145;
    }
    static bool isAccentMark(uint16_t c) { return c == 0x8166 || c == 0x8196 || c == 0x8168; }

    uint16_t peek(size_t ahead = 0) const {
        return pos_ + ahead < codes_.size() ? codes_[pos_ + ahead] : 0;
    }
    bool take(uint16_t c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    bool take2(uint16_t a, uint16_t b) {
        if (peek() != a || peek(1) != b) return false;
        pos_ += 2;
        return true;
    }
    bool digits(int min, int max) {
        int n = 0;
        while (n < max && peek() >= 0x824F && peek() <= 0x8258) ++pos_, ++n;
        return n >= min;
    }
    std::string fail(const char* what) const {
        return std::string(what) + " at " + std::to_string(pos_);
    }

    // A boundary mark at the current place; 0 when there is none.
    int boundary() {
        if (take2(0x815E, 0x815E)) return 5;
        switch (peek()) {
            case 0x8148:
                ++pos_;
                return 1;
            case 0x8144:
                ++pos_;
                return 2;
            case 0x8143:
                ++pos_;
                return 3;
            case 0x8145:
                ++pos_;
                return 4;
            case 0x815E:
                ++pos_;
                return 6;
            case 0x8140:
                ++pos_;
                return 7;
        }
        return 0;
    }

    // The longest written mora form at the current place, or -1.
    int mora() {
        for (size_t len = 3; len >= 1; --len) {
            for (uint16_t code = 0; code < kMoraCount; ++code) {
                if (kMoraNormalisation[code] != code || moraFormLength(code) != len) continue;
                bool same = true;
                for (size_t k = 0; k < len && same; ++k) same = kMoraTable[code].kana[k] == peek(k);
                if (same) {
                    pos_ += len;
                    return code;
                }
            }
        }
        return -1;
    }

    std::string phrase() {
        int accents = 0;
        bool afterWord = false;
        for (;;) {
            if (pos_ >= codes_.size()) return fail("phrase without end");
            const size_t start = pos_;
            const bool noPause = take2(0x8197, 0x824F);
            // One word marker for each divided-text word that ends at this place.
            bool wordMark = false;
            while (take2(0x8190, 0x8276)) wordMark = true;
            const size_t afterWordMarks = pos_;
            const bool sentenceMark = take2(0x8190, 0x8272);
            if (const int state = boundary()) {
                if (noPause && (state > 4 || pos_ != codes_.size()))
                    return fail("no-pause mark not at the unit's final pause");
                if (sentenceMark && pos_ != codes_.size())
                    return fail("sentence mark inside the unit");
                return {};
            }
            pos_ = start;
            if (wordMark && !noPause && !sentenceMark) {
                pos_ = afterWordMarks;  // word markers inside the phrase
                if (!afterWord) return fail("word marker without a word");
                afterWord = false;
                continue;
            }
            if (noPause || sentenceMark) return fail("prefix without boundary");
            if (take(0x8194)) {
                if (!digits(1, 2)) return fail("fixed sound value");
                if (pos_ == codes_.size()) return {};
                const size_t before = pos_;
                const bool np = take2(0x8197, 0x824F);
                const int state = boundary();
                if (state != 0 && pos_ == codes_.size() && state <= 4) return {};
                pos_ = before;
                if (np) return fail("no-pause mark after a fixed sound inside the unit");
                afterWord = false;
                continue;
            }
            const int code = mora();
            if (code < 0) return fail("not a mora");
            ++morae_;
            afterWord = true;
            const MoraEntry& e = kMoraTable[code];
            const bool formHasMark =
                e.kana[1] == 0x8195 || e.kana[1] == 0x8193 || e.kana[2] == 0x8195;
            if (peek() == 0x8195 || peek() == 0x8193) {
                if (formHasMark) return fail("two marks on one mora");
                if (peek() == 0x8195 && e.consonant != kConsonantG && e.consonant != kConsonantGy)
                    return fail("nasal mark on a mora outside the ga row");
                if (peek() == 0x8193 && e.vowel != kVowelI && e.vowel != kVowelU)
                    return fail("devoicing mark on a mora without i or u");
                ++pos_;
            }
            if (isAccentMark(peek())) {
                ++pos_;
                if (++accents > 1) return fail("two accent marks in a phrase");
            }
        }
    }

    std::vector<uint16_t> codes_;
    size_t pos_ = 0;
    int morae_ = 0;
    std::string error_;
};

TEST(GrammarChecker, RejectsMalformedStrings) {
    const char* kBad[] = {"ハイ",   "Ｓ７ハイ，",       "ハ’イ’．",       "ハ＠０イ．",   "ア＆．",
                          "ア％．", "ハイ＠０．ハイ．", "＄Ｓハイ．イ．", "＠０．ハイ．", "ａ．"};
    for (const char* s : kBad) {
        SCOPED_TRACE(s);
        EXPECT_NE(GrammarChecker(testing::sjis(s)).check(), "");
    }
    const char* kGood[] = {"",
                           "．",
                           "＠０．＄Ｗ＄Ｓ",
                           "Ｓ７，",
                           "＃６４　ガ＆ッコ’ー．",
                           "ハイ＄Ｗ　イ’イエ＠０＄Ｗ＄Ｓ？",
                           "ア＃５イ＠０，",
                           "キ％シ，，"};
    for (const char* s : kGood) {
        SCOPED_TRACE(s);
        EXPECT_EQ(GrammarChecker(testing::sjis(s)).check(), "");
    }
}

TEST(PhoneticWriter, RandomUnitsFollowTheGrammar) {
    const char* kKana[] = {"ア", "カ", "キ", "シ", "ス",   "ツ", "ガ",   "グ",     "ン",   "ッ",
                           "ー", "－", "ァ", "ャ", "キャ", "ヴ", "ヴァ", "ヵ",     "テュ", "ヰ",
                           "’",  "＿", "ハ", "ピ", "フ",   "チ", "カ゜", "キ゜ョ", "ヲ",   "Ａ"};
    const char* kPunct[] = {"。", "、", "？", "・", "，", "．"};
    const uint16_t kCommands[] = {104, 105, 106, 107, 108, 109, 112, 114, 115, 110};
    std::mt19937 rng(20240601);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::string> readings;  // keeps the texts alive until the unit is built
    for (int round = 0; round < 3000; ++round) {
        std::vector<W> words;
        const int count = pick(10);
        for (int i = 0; i < count; ++i) {
            const int what = pick(12);
            if (what == 0) {
                words.push_back(command(kCommands[pick(10)], static_cast<uint16_t>(pick(70))));
            } else if (what == 1) {
                words.push_back(punct(kPunct[pick(6)])
                                    .flags(pick(4) == 0 ? kFlagNoPause : 0)
                                    .ends(pick(2), pick(2)));
                if (pick(3) == 0) words.back().read("テン");
            } else if (what == 2) {
                words.push_back(noEntry());
            } else {
                std::string r;
                for (int k = pick(7); k > 0; --k) r += kKana[pick(30)];
                W w = word(r.c_str());
                w.state(static_cast<uint8_t>(pick(3) == 0 ? pick(8) : 0))
                    .klass(static_cast<uint8_t>(pick(16)))
                    .ends(pick(2), pick(3) == 0);
                if (pick(3) == 0) w.user();
                w.accent(pick(4) == 0 ? kNoAccent : static_cast<uint8_t>(pick(6)));
                if (pick(8) == 0) w.flags(kFlagTagWord);
                if (pick(10) == 0) w.flags(kFlagNoPause);
                words.push_back(w);
            }
        }
        TestUnit t(words, pick(4) == 0);
        const unsigned mode = static_cast<unsigned>(pick(4));
        ASSERT_EQ(t.write(mode), 0);
        GrammarChecker g(t.unit.result);
        const std::string error = g.check();
        std::string described;
        for (const W& w : words)
            described += "[" + w.reading + "|" + w.surface + "|" + std::to_string(w.command) + "|" +
                         std::to_string(w.initial) + "]";
        ASSERT_EQ(error, "") << t.result() << " from " << described << " mode " << mode;
        int expectedMorae = 0;
        for (WordNode* n = t.unit.firstNode; n; n = n->next) expectedMorae += n->moraCount;
        EXPECT_EQ(g.morae(), expectedMorae) << t.result();
    }
}

}  // namespace
}  // namespace kvxlang
