// The element parser over the forms the reader accepts (katakana, romaji, the JEITA-like
// "カ゜" spellings, accent kinds, pauses with values, doubled letters), revoicing, and the
// duration model's lengths.
#include "kvxwave/prosody/element_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvxwave/prosody/duration_model.h"
#include "kvxwave/prosody/mora_table.h"
#include "kvxwave/prosody/reading_unit.h"
#include "kvxwave/prosody/symbol_code.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave::prosody {
namespace {

using testing::sjis;

// Parses the first unit of a UTF-8 phonetic string and writes its elements as labels:
// "kY O, PAD -, AT0 1, BP1 30".
std::string parse(const char* utf8) {
    const std::string text = sjis(utf8);
    ReadingUnit unit;
    if (!readUnit(reinterpret_cast<const uint8_t*>(text.data()), text.size(), CutMode::kSynthesis,
                  &unit)) {
        return "(none)";
    }
    std::vector<UnitCommand> commands;
    const size_t first = readUnitCommands(unit.symbols, &commands);
    ElementList list;
    parseElements(unit.symbols, first, &list);
    revoice(&list.elements);
    std::string out;
    for (const Element& e : list.elements) {
        if (!out.empty()) out += ", ";
        out += elementLabel(e.code);
        out += ' ';
        if (isMoraCode(e.code)) {
            out += elementLabel(e.value);
        } else {
            out += std::to_string(e.value);
        }
    }
    return out;
}

TEST(MoraTable, EverySpellingDecodesAndIsFound) {
    for (size_t i = 0; i < kMoraSpellingCount; ++i) {
        const std::string text = sjis(kMoraSpellings[i].spelling);
        std::vector<uint16_t> symbols;
        const auto* p = reinterpret_cast<const uint8_t*>(text.data());
        for (size_t pos = 0; pos < text.size();) {
            const DecodedSymbol d = decodeSymbol(p + pos, text.size() - pos);
            ASSERT_TRUE(d.valid) << kMoraSpellings[i].spelling;
            symbols.push_back(d.symbol);
            pos += d.bytes;
        }
        const MoraMatch m = matchMora(symbols.data(), symbols.size());
        EXPECT_EQ(m.symbols, symbols.size()) << kMoraSpellings[i].spelling;
        EXPECT_EQ(m.consonant, kMoraSpellings[i].consonant) << kMoraSpellings[i].spelling;
        EXPECT_EQ(m.vowel, kMoraSpellings[i].vowel) << kMoraSpellings[i].spelling;
    }
}

TEST(ElementParser, ReadsEveryForm) {
    struct Case {
        const char* text;
        const char* elements;
    };
    const Case kCases[] = {
        {"キョ’ー", "kY O, PAD -, AT0 1, BP1 30"},
        {"Ｓ３　ア。", "PAD A, AT0 0, BP2 80"},
        {"ッカ。", "k A, AT0 0, BP2 80"},
        {"カッカ。", "k A, PAD q, k A, AT0 0, BP2 80"},
        {"ＫＫＡ。", "k A, AT0 0, BP2 80"},
        {"アＫＫＡ。", "PAD A, PAD q, k A, AT0 0, BP2 80"},
        {"キ％ア。", "k I, PAD A, AT0 0, BP2 80"},
        {"キ％カ。", "k i, k A, AT0 0, BP2 80"},
        {"ア’イ’。", "PAD A, PAD I, AT0 1, BP2 80"},
        // JEITA-like nasal g spellings and the ＆ forms.
        {"カ゜キ゜ョガ＆。", "ng A, ngy O, ng A, AT0 0, BP2 80"},
        // Accent kinds and the phrase opener.
        {"ア＊イ　＜ウ”エ。", "PAD A, PAD I, WT0 1, PAD U, PAD E, ST1 1, BP2 80"},
        // Pauses: ／ (value 0 by default), ／／ (10), ＠ values, and a unit end value.
        {"ア／イ／／ウ＠５／エ＠１２？",
         "PAD A, AT0 0, PH0 0, PAD I, AT0 0, PH1 10, PAD U, AT0 0, PH0 5, PAD E, AT0 0, BP3 12"},
        // ＿ separates phrases like a space; a phrase never begins with a long vowel.
        {"カ＿ーキ・", "k A, AT0 0, k I, AT0 0, BP0 10"},
        // Romaji rewrites.
        {"ＫＷＡ　ＧＷＡ　ＹＥ．",
         "k U, PAD A, AT0 0, g U, PAD A, AT0 0, PAD I, PAD E, AT0 0, BP2 80"},
        // Unknown symbols are stepped over; a unit of nothing still ends.
        {"亜。", "BP2 80"},
    };
    for (const Case& c : kCases) EXPECT_EQ(parse(c.text), c.elements) << c.text;
}

TEST(ElementParser, LongUnitsStayWithinTheElementLimit) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "ア　";
    const std::string s = sjis(text.c_str());
    ReadingUnit unit;
    ASSERT_TRUE(
        readUnit(reinterpret_cast<const uint8_t*>(s.data()), s.size(), CutMode::kSynthesis, &unit));
    ElementList list;
    parseElements(unit.symbols, 0, &list);
    ASSERT_LE(list.elements.size(), kMaxElements);
    EXPECT_EQ(list.elements.back().code, rec::kBp1);
    EXPECT_EQ(list.elements.size(), list.sourceSymbol.size());
}

// Timing entries as "code:value" of the mora parts and pauses.
std::vector<TimingEntry> timing(const char* utf8, double speed) {
    const std::string text = sjis(utf8);
    ReadingUnit unit;
    readUnit(reinterpret_cast<const uint8_t*>(text.data()), text.size(), CutMode::kSynthesis,
             &unit);
    ElementList list;
    parseElements(unit.symbols, 0, &list);
    revoice(&list.elements);
    TimingList out;
    buildTimingList(list.elements, speed, &out);
    return out.entries;
}

TEST(DurationModel, PausesFollowTheSpeed) {
    struct Case {
        const char* text;
        double speed;
        uint16_t pause;
    };
    const Case kCases[] = {
        {"ア、", 7.0, 300},  {"ア。", 7.0, 800},  {"ア、", 14.0, 150},
        {"ア。", 14.0, 400}, {"ア？", 4.0, 1400},
    };
    for (const Case& c : kCases) {
        const auto entries = timing(c.text, c.speed);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().value, c.pause) << c.text << " at " << c.speed;
    }
}

TEST(DurationModel, LengthsOfKnownMorae) {
    // A single mora before 。 gets T = 165 increased by a third: vowel-initial A at the unit
    // start is 93 + 16 before the pause, scaled by m = ((1 x 1015808 / 109 + 8192) x F) >> 16.
    const auto one = timing("ア。", 7.0);
    ASSERT_EQ(one.size(), 4u);  // PAD, A, AT0, BP2
    const int64_t F0 = static_cast<int64_t>(7.0 / 7.0 * 165 / 124.0 * 16384 + 0.5);
    const int64_t F = F0 + (F0 + 1) / 3;
    const int64_t m = ((1015808 / 109 + 8192) * F) >> 16;
    EXPECT_EQ(one[1].value, static_cast<uint16_t>(((m * 109 + 2048) >> 12) * 105 / 100));

    // Every mora takes a consonant and a vowel entry; phrase records carry the mora count.
    const auto entries = timing("カッタ’、", 7.0);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].code, cons::kK);
    EXPECT_EQ(entries[2].code, cons::kPad);
    EXPECT_EQ(entries[3].code, vowel::kGeminate);
    EXPECT_EQ(entries[6].code, rec::kAt0);
    EXPECT_EQ(entries[6].extra, 3);
    EXPECT_EQ(entries[6].value, (3 << 8) | 3);
    EXPECT_EQ(entries[7].value, 300);
}

TEST(DurationModel, FasterSpeechIsShorter) {
    auto total = [](double speed) {
        uint32_t sum = 0;
        for (const TimingEntry& e : timing("コンニチワ　ミナサン。", speed)) {
            if (!isPhraseRecord(e.code) && !isPauseRecord(e.code)) sum += e.value;
        }
        return sum;
    };
    const uint32_t slow = total(4.0), normal = total(7.0), fast = total(14.0);
    EXPECT_GT(slow, normal);
    EXPECT_GT(normal, fast);
    // Nine morae at 7 morae per second take about 9 / 7 s.
    EXPECT_NEAR(normal, 9000.0 / 7.0, 9000.0 / 7.0 * 0.15);
}

}  // namespace
}  // namespace kvx::wave::prosody
