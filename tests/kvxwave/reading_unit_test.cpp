// Cutting the phonetic string into reading units: symbol decoding, unit ends and the marks
// after them, the 128-symbol limit, fixed-sound units, the commands at a unit's head, the
// sentence pre-scan, and the derived voice values the units read.
#include "kvxwave/prosody/reading_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kvxwave/api/voice_params.h"
#include "kvxwave/prosody/symbol_code.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave::prosody {
namespace {

using testing::sjis;

std::vector<uint16_t> symbolsOf(const std::string& text) {
    std::vector<uint16_t> out;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t pos = 0; pos < text.size();) {
        const DecodedSymbol d = decodeSymbol(p + pos, text.size() - pos);
        out.push_back(d.symbol);
        pos += d.bytes;
    }
    return out;
}

TEST(SymbolCode, DecodesToEucCodes) {
    struct Case {
        const char* name;
        std::string bytes;
        uint16_t symbol;
        uint32_t length;
        bool valid;
    };
    const Case kCases[] = {
        {"katakana a", sjis("ア"), 0xA5A2, 2, true},
        {"full-width space", sjis("　"), 0xA1A1, 2, true},
        {"kuten", sjis("。"), 0xA1A3, 2, true},
        {"full-width digit 9", sjis("９"), 0xA3B9, 2, true},
        {"row 0x88 kanji", sjis("亜"), 0xB0A1, 2, true},
        {"lead byte above 0x9F", sjis("漾"), 0xDFA1, 2, true},
        {"ascii period", ".", 0xA1A5, 1, true},
        {"ascii double quote", "\"", 0xA1C9, 1, true},
        {"ascii apostrophe", "'", 0xA1C7, 1, true},
        {"ascii backslash", "\\", 0xA1EF, 1, true},
        {"ascii tilde", "~", 0xA1B1, 1, true},
        {"ascii letter", "W", 0xA3D7, 1, true},
        {"half-width ka", "\xB6", 0xA5AB, 1, true},
        {"half-width ga", "\xB6\xDE", 0xA5AC, 2, true},
        {"half-width vu", "\xB3\xDE", 0xA5F4, 2, true},
        {"half-width pa", "\xCA\xDF", 0xA5D1, 2, true},
        {"half-width a keeps a mark apart", "\xB1\xDE", 0xA5A2, 1, true},
        {"half-width long vowel", "\xB0", 0xA1BC, 1, true},
        {"half-width kuten", "\xA1", 0xA1A3, 1, true},
        {"lone voicing mark", "\xDE", 0, 1, false},
        {"0xA0", "\xA0", 0, 1, false},
        {"lead byte at the end", "\x81", 0, 1, false},
        {"lead byte takes any second byte", "\x82,", 0, 2, false},
        {"lead byte takes a control byte", "\x88\x01", 0, 2, false},
        {"control byte", "\x01", 0, 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DecodedSymbol d =
            decodeSymbol(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(d.symbol, c.symbol);
        EXPECT_EQ(d.bytes, c.length);
        EXPECT_EQ(d.valid, c.valid);
    }
}

TEST(ReadingUnit, CutsAtUnitEndsFixedSoundsAndTheLimit) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> units;  // expected symbols of each unit, as text
        std::vector<int> fixed;          // fixed-sound number of each unit (-1: none)
    };
    std::string many;
    for (int i = 0; i < 129; ++i) many += sjis("ア");
    std::string first128;
    for (int i = 0; i < 128; ++i) first128 += sjis("ア");
    const Case kCases[] = {
        {"no end gets a comma", sjis("キョ’ー"), {sjis("キョ’ー，")}, {-1}},
        {"two units", sjis("ア、イ。"), {sjis("ア、"), sjis("イ。")}, {-1, -1}},
        {"marks after the end join it",
         sjis("ア。＄Ｗ＄Ｓイ＄Ｗ"),
         {sjis("ア。＄Ｗ＄Ｓ"), sjis("イ＄Ｗ，")},
         {-1, -1}},
        {"ascii unit end", "a.b", {sjis("ａ．"), sjis("ｂ，")}, {-1, -1}},
        {"stray lead byte takes its second byte",
         "\x82," + sjis("ア。"),
         {"\x82," + sjis("ア。")},
         {-1}},
        {"fixed sound alone", sjis("＃１２"), {sjis("＃１２")}, {12}},
        {"fixed sound after text", sjis("ア＃１"), {sjis("ア，"), sjis("＃１")}, {-1, 1}},
        {"fixed sound then text", sjis("＃０７ア。"), {sjis("＃０７"), sjis("ア。")}, {7, -1}},
        {"three digits stepped over", sjis("＃１２３ア。"), {sjis("ア。")}, {-1}},
        {"a long digit run stepped over",
         sjis("＃１２３４５６７８９０１２３ア"),
         {sjis("ア，")},
         {-1}},
        {"no digit stepped over", sjis("＃ア"), {sjis("ア，")}, {-1}},
        {"number beyond the table still cut", sjis("＃９９"), {sjis("＃９９")}, {99}},
        {"129 symbols", many, {first128 + sjis("，"), sjis("ア，")}, {-1, -1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto* text = reinterpret_cast<const uint8_t*>(c.text.data());
        size_t pos = 0;
        std::vector<std::vector<uint16_t>> units;
        std::vector<int> fixed;
        ReadingUnit unit;
        while (readUnit(text + pos, c.text.size() - pos, CutMode::kSynthesis, &unit)) {
            pos += unit.bytes;
            units.push_back(unit.symbols);
            fixed.push_back(unit.fixedSound);
            ASSERT_LT(units.size(), 10u);
        }
        EXPECT_EQ(pos, c.text.size()) << "every byte consumed";
        ASSERT_EQ(units.size(), c.units.size());
        for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i], symbolsOf(c.units[i])) << i;
        EXPECT_EQ(fixed, c.fixed);
    }
}

TEST(ReadingUnit, BytesThatStartNoCharacter) {
    // Stepped over one at a time (as symbol 0) while two or more bytes remain; a lone last byte
    // ends the string.
    const std::string text = "\x80" + sjis("ア。") + "\x80";
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    ReadingUnit unit;
    ASSERT_TRUE(readUnit(p, text.size(), CutMode::kSynthesis, &unit));
    EXPECT_EQ(unit.symbols, (std::vector<uint16_t>{0, 0xA5A2, 0xA1A3}));
    EXPECT_EQ(unit.bytes, 5u);
    ASSERT_TRUE(readUnit(p + 5, 1, CutMode::kSynthesis, &unit));
    EXPECT_TRUE(unit.symbols.empty());
    EXPECT_EQ(unit.bytes, 1u);
    EXPECT_FALSE(readUnit(p + 6, 0, CutMode::kSynthesis, &unit));
}

TEST(ReadingUnit, ReadsCommandsAtTheHead) {
    struct Case {
        const char* text;
        std::string commands;  // letter and digit pairs
        size_t first;          // first symbol after the commands
    };
    const Case kCases[] = {
        {"Ｓ３　ア。", "S3", 3},
        {"Ｐ１Ｖ９Ｘ　　ア", "P1V9", 7},
        {"Ｓ３４　ア", "S3", 4},
        {"Ｖ５。", "V5", 2},
        {"ア　Ｓ３", "", 0},
        {"Ｓア", "", 0},
        {"Ｉ２Ｔ１Ｌ４ＦＭ８", "I2T1L4M8", 9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<UnitCommand> commands;
        EXPECT_EQ(readUnitCommands(symbolsOf(sjis(c.text)), &commands), c.first);
        std::string got;
        for (const UnitCommand& command : commands) {
            got += command.letter;
            got += static_cast<char>('0' + command.value);
        }
        EXPECT_EQ(got, c.commands);
    }
}

TEST(ReadingUnit, CommandsApplyByModeAndVoice) {
    struct Case {
        uint8_t voiceFlag;
        int32_t mode;
        char letter;
        int32_t value;
        int32_t property;
        int32_t expected;
    };
    const Case kCases[] = {
        {1, 0, 'P', 1, 0, 1}, {1, 1, 'P', 1, 0, 0}, {1, 0, 'F', 5, 0, 5}, {2, 0, 'F', 5, 0, 3},
        {2, 0, 'M', 4, 0, 4}, {1, 0, 'M', 4, 0, 3}, {1, 0, 'S', 9, 1, 9}, {1, 1, 'S', 9, 1, 0},
        {1, 0, 'L', 2, 2, 2}, {1, 1, 'V', 0, 3, 0}, {1, 1, 'I', 3, 4, 3}, {1, 0, 'I', 7, 4, 2},
        {1, 0, 'T', 1, 5, 1}, {1, 0, 'P', 0, 0, 3},  // a refused value is ignored
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(1, c.letter) + std::to_string(c.value));
        api::VoiceInfo info;
        info.voiceFlag = c.voiceFlag;
        api::VoiceParams params(info);
        ASSERT_EQ(params.setInteger(17, c.mode), 0);
        params.applyCommand(c.letter, c.value);
        int32_t v = -99;
        ASSERT_EQ(params.getInteger(c.property, &v), 0);
        EXPECT_EQ(v, c.expected);
    }
}

TEST(ReadingUnit, SentencePrescanTreatsSharpAsOrdinary) {
    const std::string text = sjis("ア　イ／ウ。エ、＃１２オ？カ");
    const std::vector<SentenceEntry> entries =
        scanSentences(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].sentenceEnd);
    EXPECT_EQ(entries[0].pauses, 3u);
    EXPECT_FALSE(entries[1].sentenceEnd);
    EXPECT_EQ(entries[1].pauses, 1u);
    EXPECT_TRUE(entries[2].sentenceEnd);
    EXPECT_FALSE(entries[3].sentenceEnd) << "a unit cut without an end";
}

TEST(VoiceParamsDerived, SpeedRatioAndBaseFrequency) {
    struct Case {
        uint8_t variant;
        int32_t mode;
        int32_t pitch;  // level (mode 0) or step (mode 1)
        int32_t speedStep;
        int32_t registerSwitch;
        double ratio;
        double frequency;
    };
    const double f3 = 140.0, f5 = 180.0;
    const Case kCases[] = {
        {0, 0, 5, 0, 0, 1.0, f5},
        {3, 0, 5, 0, 0, 1.0, f5 / std::pow(2.0, 0.25)},
        {4, 0, 3, 0, 0, 1.0, f3 / std::sqrt(2.0)},
        {0, 1, 0, -10, 0, 4.0 / (7.0 / 3.0), f3},
        {0, 1, 0, 10, 0, 14.0 / 21.0, f3},
        {0, 1, 0, 0, 0, 1.0, f3},
        {0, 1, 6, 10, 1, 14.0 / (7.0 * std::pow(3.0, 0.8)), f3 * std::pow(2.0, 11.0 / 24)},
        {4, 1, -4, -8, 1, 4.0 / (7.0 * std::pow(3.0, -1.0)),
         f3 * std::pow(2.0, 1.0 / 24) / std::sqrt(2.0)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("variant " + std::to_string(c.variant) + " mode " + std::to_string(c.mode));
        api::VoiceInfo info;
        info.voiceVariant = c.variant;
        for (int l = 0; l < 5; ++l) info.levelFrequency[l] = 100.0 + 20.0 * l;
        api::VoiceParams params(info);
        ASSERT_EQ(params.setInteger(17, c.mode), 0);
        ASSERT_EQ(params.setInteger(0, c.pitch), 0);
        if (c.mode == 1) {
            ASSERT_EQ(params.setInteger(1, c.speedStep), 0);
            ASSERT_EQ(params.setInteger(18, c.registerSwitch), 0);
        }
        const api::VoiceSnapshot s = params.snapshot();
        EXPECT_NEAR(s.speedRatio, c.ratio, 1e-9);
        EXPECT_NEAR(s.baseFrequency, c.frequency, 1e-9);
    }
    EXPECT_NEAR(4.0 / (7.0 / 3.0), 1.714, 5e-4);
    EXPECT_NEAR(14.0 / 21.0, 0.667, 5e-4);
}

}  // namespace
}  // namespace kvx::wave::prosody
