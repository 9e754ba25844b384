#include "kvxlang/reading/mora_table.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/kvxlang/phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::sjisCode;

bool isValidVowel(uint8_t v) {
    return (v >= kVowelA && v <= kVowelDevoicedU) || v == kVowelMoraicNasal ||
           v == kVowelGeminate || v == kVowelLong;
}

TEST(MoraTable, EntriesAreWellFormed) {
    for (uint16_t code = 0; code < kMoraCount; ++code) {
        SCOPED_TRACE(code);
        const MoraEntry& e = kMoraTable[code];
        ASSERT_NE(e.kana[0], 0);
        EXPECT_FALSE(e.kana[1] == 0 && e.kana[2] != 0) << "gap inside a form";
        EXPECT_LE(e.consonant, kConsonantP);
        EXPECT_TRUE(isValidVowel(e.vowel));
    }
}

TEST(MoraTable, FormsAreUnique) {
    std::set<std::tuple<uint16_t, uint16_t, uint16_t>> seen;
    for (const MoraEntry& e : kMoraTable)
        EXPECT_TRUE(seen.insert({e.kana[0], e.kana[1], e.kana[2]}).second);
}

TEST(MoraTable, NormalisationTargetsAreFinalAndSoundAlike) {
    for (uint16_t code = 0; code < kMoraCount; ++code) {
        SCOPED_TRACE(code);
        const uint8_t target = kMoraNormalisation[code];
        ASSERT_LT(target, kMoraCount);
        EXPECT_EQ(kMoraNormalisation[target], target) << "a target is replaced again";
        EXPECT_EQ(kMoraTable[target].vowel, kMoraTable[code].vowel);
    }
    struct Case {
        const char* from;
        const char* to;
    };
    const Case kCases[] = {{"ヴァ", "バ"},   {"ヵ", "カ"},     {"ヶ", "ケ"},
                           {"ヮ", "ワ"},     {"ァ", "ア"},     {"テュ", "チュ"},
                           {"フュ", "ヒュ"}, {"カ゜", "ガ＆"}, {"キ゜ョ", "ギョ＆"},
                           {"ャ", "ヤ"},     {"ヴュ", "ビュ"}};
    auto codeOf = [](const char* utf8Form) {
        const std::string s = testing::sjis(utf8Form);
        for (uint16_t code = 0; code < kMoraCount; ++code) {
            std::string form;
            for (uint16_t c : kMoraTable[code].kana)
                if (c) form += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
            if (form == s) return static_cast<int>(code);
        }
        return -1;
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.from);
        const int from = codeOf(c.from), to = codeOf(c.to);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        EXPECT_EQ(kMoraNormalisation[from], to);
    }
}

TEST(MoraTable, ClassesOfTellingMorae) {
    struct Case {
        uint16_t code;
        uint8_t consonant;
        uint8_t vowel;
    };
    const Case kCases[] = {
        {0, kConsonantNone, kVowelLong},
        {88, kConsonantNone, kVowelGeminate},
        {179, kConsonantNone, kVowelMoraicNasal},
        {18, kConsonantNasalG, kVowelA},
        {25, kConsonantK, kVowelDevoicedI},
        {60, kConsonantSh, kVowelDevoicedU},
        {95, kConsonantZ, kVowelU},
        {101, kConsonantD, kVowelI},
        {136, kConsonantH, kVowelU},
        {178, kConsonantNone, kVowelO},
        {39, kConsonantNasalGy, kVowelO},
        {30, kConsonantG, kVowelI},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(kMoraTable[c.code].consonant, c.consonant);
        EXPECT_EQ(kMoraTable[c.code].vowel, c.vowel);
    }
}

TEST(KanaIndex, SortedAndCoversTheKatakana) {
    std::set<uint16_t> expected = {sjisCode("ー"), sjisCode("－")};
    for (uint16_t c = 0x8340; c <= 0x8396; ++c)
        if (c != 0x837F && c != sjisCode("ヰ") && c != sjisCode("ヱ")) expected.insert(c);
    ASSERT_EQ(expected.size(), kKanaIndexCount);
    std::set<uint16_t> indexed;
    for (size_t i = 0; i < kKanaIndexCount; ++i) {
        if (i > 0) {
            EXPECT_LT(kKanaIndex[i - 1].character, kKanaIndex[i].character);
            EXPECT_LT(kKanaIndex[i - 1].firstCode, kKanaIndex[i].firstCode);
        }
        indexed.insert(kKanaIndex[i].character);
    }
    EXPECT_EQ(indexed, expected);
    EXPECT_EQ(kKanaIndex[0].firstCode, 0);
}

TEST(KanaIndex, EveryFormIsReachableFromItsFirstCharacter) {
    std::vector<int> reached(kMoraCount, 0);
    for (const KanaIndexEntry& e : kKanaIndex) {
        uint16_t first = 0, last = 0;
        ASSERT_TRUE(kanaCandidates(e.character, &first, &last));
        for (uint16_t code = first; code < last; ++code) {
            EXPECT_EQ(kMoraTable[code].kana[0], e.character) << code;
            ++reached[code];
        }
    }
    for (uint16_t code = 0; code < kMoraCount; ++code) EXPECT_EQ(reached[code], 1) << code;
    uint16_t first = 0, last = 0;
    EXPECT_FALSE(kanaCandidates(sjisCode("ヰ"), &first, &last));
    EXPECT_FALSE(kanaCandidates(sjisCode("あ"), &first, &last));
}

}  // namespace
}  // namespace kvxlang
