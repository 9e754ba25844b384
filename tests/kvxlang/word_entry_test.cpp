// Word normalisation, the entry builder, the reading rules and the exported pre-check.
#include "kvxlang/dict/word_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "kvxlang/dict/full_width.h"
#include "kvxlang/dict/word_classes.h"
#include "kvxlang/kvxlang.h"
#include "lng_test_support.h"

using namespace kvxlang;
using lngtest::sjis;

namespace {

// Full-width characters of a UTF-8 text, as the entry stores them.
std::u16string codes(const std::string& utf8) {
    // The UTF-8 text is first converted to Shift_JIS, then each byte pair is packed with the lead
    // byte high: bytes 0xAB, 0xCD give 0xABCD. An odd trailing byte is dropped, so the helper fits
    // only texts of two-byte characters.
    const std::string bytes = sjis(utf8);
    std::u16string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 |
                                            static_cast<uint8_t>(bytes[i + 1])));
    }
    return out;
}

std::u16string surfaceOf(const WordEntry& e) {
    // Stored words are pointer and length pairs, so the copy stops at the length rather than at a
    // terminator.
    return std::u16string(e.surface, e.surface + e.surfaceLength);
}
std::u16string readingOf(const WordEntry& e) {
    return std::u16string(e.reading, e.reading + e.readingLength);
}

std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// normaliseChar maps one byte, or a lead and trail pair, to a single full-width code and reports
// how many bytes it used; ASCII goes to its full-width form, a half-width kana takes a following
// voicing or semi-voicing mark into one character, and bytes with no character give the full-width
// space.
TEST(NormaliseChar, GivesFullWidthFormsAndConsumedBytes) {
    struct Case {
        std::string input;  // raw bytes
        const char* expected;
        uint8_t consumed;
    };
    // ｱﾞ uses both bytes even though the result is plain ア, while ｱ before another letter uses
    // one; a lead byte at the end or before a line end stands alone and becomes a space.
    const Case kCases[] = {
        {"a", "Ａ", 1},
        {"Z", "Ｚ", 1},
        {"~", "￣", 1},
        {"\\", "￥", 1},
        {" ", "　", 1},
        {sjis("ａ"), "Ａ", 2},
        {sjis("漢"), "漢", 2},
        {"\xB6\xDE", "ガ", 2},  // ｶﾞ
        {"\xCA\xDF", "パ", 2},  // ﾊﾟ
        {"\xB3\xDE", "ヴ", 2},  // ｳﾞ
        {"\xB1\xDE", "ア", 2},  // ｱﾞ: the mark is swallowed
        {"\xB1\xB2", "ア", 1},  // ｱ followed by another letter
        {"\x01", "　", 1},      // control byte
        {"\x7F", "　", 1},
        {"\x80", "　", 1},
        {"\xA0", "　", 1},
        {"\xDE", "　", 1},                  // a lone voicing mark
        {std::string("\x82", 1), "　", 1},  // a lead byte at the end
        {"\x82\x0A", "　", 1},              // a lead byte before a line end stands alone
    };
    for (const Case& c : kCases) {
        const uint8_t first = static_cast<uint8_t>(c.input[0]);
        // A one-byte input passes 0 as the next byte, the case of a lead byte with nothing after
        // it.
        const uint8_t next = c.input.size() > 1 ? static_cast<uint8_t>(c.input[1]) : 0;
        const NormalisedChar n = normaliseChar(first, next);
        // Only the first code of the expected text is compared, since each case yields one
        // character.
        EXPECT_EQ(n.code, codes(c.expected)[0]) << c.expected;
        EXPECT_EQ(n.consumed, c.consumed) << c.expected;
    }
}

// In register mode the ending is cut from both surface and reading, a hiragana reading becomes
// katakana, and the class with its ending picks the part of speech: 書く/カク in class 11 keeps 書/カ
// and gets 91. Spaces and tabs are dropped from both strings, and a full-width minus in a reading
// becomes ー.
TEST(BuildEntry, NormalisesAndCutsEndings) {
    struct Case {
        std::string surface;
        std::string reading;
        uint16_t wordClass;
        const char* stem;
        const char* readingStem;
        uint16_t partOfSpeech;
    };
    const Case kCases[] = {
        {sjis("書く"), sjis("カク"), 11, "書", "カ", 91},
        {sjis("書く"), sjis("かく"), 11, "書", "カ", 91},  // hiragana reading
        {sjis("読ム"), sjis("ヨム"), 11, "読", "ヨ", 97},  // katakana ending
        {sjis("勉強する"), sjis("ベンキョースル"), 13, "勉強", "ベンキョー", 116},
        {sjis("感ずる"), sjis("カンズル"), 13, "感", "カン", 117},
        {sjis("見る"), sjis("ミル"), 12, "見", "ミ", 99},
        {sjis("高い"), sjis("タカイ"), 14, "高", "タカ", 126},
        {sjis("静かだ"), sjis("シズカダ"), 15, "静か", "シズカ", 127},
        {"abc", sjis("エービーシー"), 1, "ＡＢＣ", "エービーシー", 1},
        {"a b\tc", sjis("エー ビー　シー"), 1, "ＡＢＣ", "エービーシー", 1},
        {sjis("鈴木"), sjis("スズキ"), 2, "鈴木", "スズキ", 5},
        {sjis("＃"), sjis("シャープ"), 16, "＃", "シャープ", 532},
        {sjis("テスト"), sjis("テ－スト"), 10, "テスト", "テースト", 26},  // minus read as ー
        {"\xB6\xDE\xB7\xDE", "\xB6\xDE\xB7\xDE", 1, "ガギ", "ガギ", 1},    // ｶﾞｷﾞ
        {sjis("語"), "", 1, "語", "", 1},  // an empty reading is accepted
    };
    for (const Case& c : kCases) {
        WordEntry e;
        ASSERT_EQ(
            buildEntry(c.surface.c_str(), c.reading.c_str(), c.wordClass, EntryMode::kRegister, &e),
            0)
            << c.stem;
        EXPECT_EQ(surfaceOf(e), codes(c.stem)) << c.stem;
        EXPECT_EQ(readingOf(e), codes(c.readingStem)) << c.stem;
        EXPECT_EQ(e.partOfSpeech, c.partOfSpeech) << c.stem;
        // An entry is six fixed bytes plus two per stored character: 書/カ gives 6 + 2 × 2 = 10.
        EXPECT_EQ(e.size(), 6 + 2 * (e.surfaceLength + e.readingLength));
    }
}

// Each fault has its own code, and with several faults the order of checks decides: surface length
// before the class, the ending before the reading rules, and the reading rules before the
// empty-stem check.
TEST(BuildEntry, ReportsEachFaultWithItsCode) {
    struct Case {
        std::string surface;
        std::string reading;
        uint16_t wordClass;
        int32_t expected;
    };
    // 128 surface or 33 reading characters are too long, a blank surface counts as empty, classes
    // 0 and 17 are out of range, and る in class 12 leaves an empty stem once its ending is cut.
    const Case kCases[] = {
        {"", sjis("ア"), 1, LNG2RET_WRITESTRLEN},
        {"  ", sjis("ア"), 1, LNG2RET_WRITESTRLEN},
        {repeat(sjis("あ"), 128), sjis("ア"), 1, LNG2RET_WRITESTRLEN},
        {sjis("語"), repeat(sjis("ア"), 33), 1, LNG2RET_READSTRLEN},
        {sjis("語"), sjis("ア"), 0, LNG2RET_KIND},
        {sjis("語"), sjis("ア"), 17, LNG2RET_KIND},
        {sjis("書け"), sjis("カケ"), 11, LNG2RET_READSTRFORM},
        {sjis("書く"), sjis("カス"), 11, LNG2RET_MISSMUCH},
        {sjis("勉強する"), sjis("ベンキョーズル"), 13, LNG2RET_MISSMUCH},
        {sjis("る"), sjis("ル"), 12, LNG2RET_WRITESTRLEN},  // empty stem
        // Several faults: the surface length comes before the class.
        {repeat(sjis("あ"), 128), sjis("ア"), 0, LNG2RET_WRITESTRLEN},
        // The ending comes before the reading rules.
        {sjis("書け"), sjis("’カ"), 11, LNG2RET_READSTRFORM},
        // The reading rules come before the empty stem.
        {sjis("る"), sjis("ッル"), 12, LNG2RET_CONSONANTTOP},
    };
    for (const Case& c : kCases) {
        WordEntry e;
        EXPECT_EQ(
            buildEntry(c.surface.c_str(), c.reading.c_str(), c.wordClass, EntryMode::kRegister, &e),
            c.expected)
            << c.surface.size() << " " << c.wordClass;
    }
}

TEST(BuildEntry, AcceptsTheLongestWords) {
    WordEntry e;
    // 127 surface and 32 reading characters are the largest accepted; class 1 cuts no ending, so
    // the size is 6 + 2 × (127 + 32) = 324.
    EXPECT_EQ(buildEntry(repeat(sjis("あ"), 127).c_str(), repeat(sjis("ア"), 32).c_str(), 1,
                         EntryMode::kRegister, &e),
              0);
    EXPECT_EQ(e.size(), 324);
}

// ’ may not lead and may appear once; ッ may not lead, even after ＿; ー may not lead or follow ッ; ＿
// at either end or just before ’ counts as a leading accent. ヰ, a separate ゜ and a tab fail as
// non-kana, while ヴ forms, ゜ after カ or キ, ＆ and a full-width minus pass.
TEST(BuildEntry, ChecksReadings) {
    struct Case {
        const char* reading;
        int32_t expected;
    };
    const Case kCases[] = {
        {"’アイ", LNG2RET_ACCENTTOP},
        {"ア’イ’", LNG2RET_ACCENTMULTI},
        {"ッタ", LNG2RET_CONSONANTTOP},
        {"ア＿ッタ", LNG2RET_CONSONANTTOP},
        {"ーア", LNG2RET_MACRONTOP},
        {"アッー", LNG2RET_CONSONANTMACRON},
        {"アa", LNG2RET_NOTKANA},
        {"ア＿", LNG2RET_ACCENTTOP},
        {"＿ア", LNG2RET_ACCENTTOP},
        {"ア＿’イ", LNG2RET_ACCENTTOP},
        {"ア’＿イ’", 0},
        {"ヰ", LNG2RET_NOTKANA},
        {"ア゜", LNG2RET_NOTKANA},
        {"ヴヴァヴィヴェヴォヴュ", 0},
        {"カ゜キ゜ャギャ＆", 0},
        {"キャ’ット", 0},
        {"ア－イ", 0},
        {"ア\tイ", LNG2RET_NOTKANA},  // tabs are not left out of readings
    };
    for (const Case& c : kCases) {
        WordEntry e;
        // The surface is always 語 in class 1, so only the reading can make the call fail.
        const std::string reading = sjis(c.reading);
        EXPECT_EQ(buildEntry(sjis("語").c_str(), reading.c_str(), 1, EntryMode::kRegister, &e),
                  c.expected)
            << c.reading;
    }
}

// Search mode accepts class 0 and an empty surface; 書く keeps its whole surface with the godan
// wildcard, 見る with its reading is cut to 見 with 99, and 見 alone or 勉強する with a mismatched reading
// gets its class wildcard instead of a fault. Class 17 is still refused.
TEST(BuildEntry, BuildsSearchKeys) {
    struct Case {
        std::string surface;
        std::string reading;
        uint16_t wordClass;
        const char* stem;
        uint16_t partOfSpeech;
    };
    const Case kCases[] = {
        {sjis("書く"), sjis("カク"), 11, "書く", kAnyGodanVerb},
        {sjis("見る"), sjis("ミル"), 12, "見", 99},
        {sjis("見"), "", 12, "見", kAnyIchidanVerb},
        {sjis("高い"), "", 14, "高", 126},  // one ending is enough for an i-adjective
        {sjis("勉強する"), sjis("ベンキョースル"), 13, "勉強", 116},
        {sjis("勉強する"), sjis("ベンキョーズル"), 13, "勉強", kAnySuruVerb},
        {sjis("書"), "", 0, "書", 0},
        {"", "", 0, "", 0},
    };
    for (const Case& c : kCases) {
        WordEntry e;
        ASSERT_EQ(
            buildEntry(c.surface.c_str(), c.reading.c_str(), c.wordClass, EntryMode::kSearch, &e),
            0)
            << c.stem;
        EXPECT_EQ(surfaceOf(e), codes(c.stem)) << c.stem;
        EXPECT_EQ(e.partOfSpeech, c.partOfSpeech) << c.stem;
    }
    WordEntry e;
    EXPECT_EQ(buildEntry(sjis("語").c_str(), "", 17, EntryMode::kSearch, &e), LNG2RET_KIND);
}

// Classes without an endings table map to a plain part of speech and back; for the others each
// ending's part of speech maps back to its class and falls under the class wildcard.
TEST(WordClasses, MapBothWays) {
    for (uint16_t wordClass = 1; wordClass <= 16; ++wordClass) {
        int count = 0;
        const InflectionEnding* endings = endingsOfClass(wordClass, &count);
        if (endings == nullptr) {
            EXPECT_EQ(wordClassOfPartOfSpeech(partOfSpeechOfPlainClass(wordClass)), wordClass);
        }
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(wordClassOfPartOfSpeech(endings[i].partOfSpeech), wordClass);
            EXPECT_TRUE(searchCodeCovers(wildcardOfClass(wordClass), endings[i].partOfSpeech));
        }
    }
    // A wildcard is narrower than every code: kAnyIchidanVerb does not cover 98, while search code
    // 0 covers even 532.
    EXPECT_FALSE(searchCodeCovers(kAnyIchidanVerb, 98));
    EXPECT_TRUE(searchCodeCovers(0, 532));
}

TEST(WordEntry, PacksAndUnpacks) {
    WordEntry e;
    ASSERT_EQ(buildEntry(sjis("書く").c_str(), sjis("カク").c_str(), 11, EntryMode::kRegister, &e),
              0);
    uint8_t bytes[kMaxWordEntryBytes];
    packEntry(e, bytes);
    // The first byte holds the size, 10 here, and the third the part of speech.
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[2], 91);
    WordEntry back;
    ASSERT_TRUE(unpackEntry(bytes, e.size(), &back));
    EXPECT_EQ(surfaceOf(back), surfaceOf(e));
    EXPECT_EQ(readingOf(back), readingOf(e));
    EXPECT_EQ(back.partOfSpeech, 91);
    // unpackEntry refuses a buffer one byte shorter than the size, and a size byte of 12 that the
    // stored lengths do not add up to, even inside a larger buffer.
    EXPECT_FALSE(unpackEntry(bytes, e.size() - 1, &back));
    bytes[0] = 12;  // a size that disagrees with the lengths
    EXPECT_FALSE(unpackEntry(bytes, sizeof bytes, &back));
}

// LNG2_checkStringParam takes kinds 1 to 4: 1 has the 127-character limit, 2 the 32-character
// limit and the reading rules, and kind 3 refuses 25 characters and ＿. count is set even when the
// check fails and includes spaces, so "ア ー" gives 3.
TEST(CheckStringParam, ChecksEachKind) {
    struct Case {
        std::string text;
        int32_t kind;
        int32_t expected;
        uint32_t count;
    };
    // Unlike registration, the check accepts ヰ and ヱ, and it reads hiragana as katakana just as
    // registration does.
    const Case kCases[] = {
        {sjis("ＡＢ－１"), 3, 0, 4},
        {"ab-1", 4, 0, 4},
        {sjis("ＡＢ＿"), 3, LNG2RET_NOTKANA, 3},
        {repeat("A", 25), 3, LNG2RET_WRITESTRLEN, 25},
        {repeat(sjis("あ"), 127), 1, 0, 127},
        {repeat(sjis("あ"), 128), 1, LNG2RET_WRITESTRLEN, 128},
        {repeat(sjis("ア"), 32), 2, 0, 32},
        {repeat(sjis("ア"), 33), 2, LNG2RET_READSTRLEN, 33},
        {sjis("’ア"), 2, LNG2RET_ACCENTTOP, 2},
        {sjis("ア’イ’"), 2, LNG2RET_ACCENTMULTI, 4},
        {sjis("ーア"), 2, LNG2RET_MACRONTOP, 2},
        {sjis("アッー"), 2, LNG2RET_CONSONANTMACRON, 3},
        {sjis("ッア"), 2, LNG2RET_CONSONANTTOP, 2},
        {sjis("ア＿＞"), 2, LNG2RET_ACCENTTOP, 3},
        {sjis("ア漢"), 2, LNG2RET_NOTKANA, 2},
        {sjis("ヰヱ"), 2, 0, 2},  // no moras here: registration is stricter
        {sjis("かな"), 2, 0, 2},  // read as registration reads it
        {sjis("ア ー"), 2, 0, 3},
        {"abc", 1, 0, 3},
    };
    for (const Case& c : kCases) {
        uint32_t count = 0;
        EXPECT_EQ(LNG2_checkStringParam(c.text.c_str(), c.kind, &count), c.expected)
            << c.kind << " " << c.text.size();
        EXPECT_EQ(count, c.count) << c.kind << " " << c.text.size();
    }
    // Kinds 0 and 5 and a null text are refused, while a null count pointer is allowed.
    EXPECT_EQ(LNG2_checkStringParam("a", 5, nullptr), LNG2RET_INVALPARAM);
    EXPECT_EQ(LNG2_checkStringParam("a", 0, nullptr), LNG2RET_INVALPARAM);
    EXPECT_EQ(LNG2_checkStringParam(nullptr, 1, nullptr), LNG2RET_INVALPARAM);
    EXPECT_EQ(LNG2_checkStringParam("a", 1, nullptr), 0);
}

}  // namespace
