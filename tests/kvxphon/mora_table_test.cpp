#include "kvxphon/mora_table.h"

#include <gtest/gtest.h>

#include "kvxphon/conversion.h"
#include "tests/kvxphon/test_text.h"

namespace {

using kvxphon_test::Utf8;

// Every mora the table writes into JEITA reads back as one mora, and the engine spelling it
// becomes reads as that same mora again.
TEST(MoraTable, EveryJeitaKanaReadsBackAsTheSameMora) {
    size_t count = 0;
    const kvxphon::MoraSpelling* table = kvxphon::AllMoraSpellings(&count);
    for (size_t i = 0; i < count; ++i) {
        const std::u16string kana = table[i].kana;
        const kvxphon::MoraSpelling* jeita = kvxphon::MatchJeitaMora(kana, 0);
        ASSERT_NE(jeita, nullptr) << Utf8(kana);
        EXPECT_EQ(std::u16string(jeita->spelling), kana);

        const bool devoiced = (table[i].flags & kvxphon::kMoraDevoiced) != 0;
        EXPECT_TRUE(!devoiced || kvxphon::HasDevoicedForm(kana)) << Utf8(table[i].spelling);
        const std::u16string engine = kvxphon::EngineSpelling(kana, devoiced);
        const kvxphon::MoraSpelling* back = kvxphon::MatchEngineMora(engine, 0);
        ASSERT_NE(back, nullptr) << Utf8(engine);
        EXPECT_EQ(std::u16string(back->spelling), engine);
        EXPECT_EQ(std::u16string(back->kana), kana) << Utf8(table[i].spelling);
    }
}

TEST(MoraTable, LongestSpellingWins) {
    struct Case {
        const char16_t* text;
        const char16_t* spelling;
    };
    const Case kCases[] = {
        {u"キャ", u"キャ"},         {u"キ％シ", u"キ％"}, {u"キ゜ャ", u"キ゜ャ"},
        {u"ＳＨＵ％", u"ＳＨＵ％"}, {u"Ｎ；", u"Ｎ；"},   {u"ＴＳＵ", u"ＴＳＵ"},
    };
    for (const Case& c : kCases) {
        const kvxphon::MoraSpelling* m = kvxphon::MatchEngineMora(c.text, 0);
        ASSERT_NE(m, nullptr) << Utf8(c.text);
        EXPECT_EQ(Utf8(m->spelling), Utf8(c.spelling));
    }
}

TEST(SymbolCodec, DecodesShiftJisAndSingleBytes) {
    struct Case {
        std::string bytes;
        std::u16string symbols;
    };
    const Case kCases[] = {
        {"\x83\x41\x81\x5B\x83\x94", u"アーヴ"},
        {"\x83\x80\x83\x96\x81\x66\x81\x7C", u"ムヶ’－"},
        {"\xCA\xDF\xB3\xDE\xD1\xDE",
         std::u16string(u"パヴム\0", 4)},  // a voicing mark combines only where it can
        {"A'\"\\~ ", u"Ａ’”￥￣\u3000"},
        // A lone voicing mark, a byte that starts no character, a lead byte at the end.
        {"\xDE\x80\x83", std::u16string(3, u'\0')},
    };
    for (const Case& c : kCases) {
        const std::u16string got = kvxphon::DecodeShiftJis(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(got, c.symbols) << Utf8(got);
    }
}

}  // namespace
