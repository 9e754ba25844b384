#include "kvxphon/conversion.h"

#include <gtest/gtest.h>

#include "kvxphon/kvxphon.h"
#include "tests/kvxphon/test_text.h"

namespace {

using kvxphon_test::RoundTrip;
using kvxphon_test::Sjis;
using kvxphon_test::ToEngine;
using kvxphon_test::ToJeita;
using kvxphon_test::Utf8;

struct Case {
    const char16_t* from;
    const char16_t* to;
};

// Strings of the kinds the linguistic library writes survive the trip through JEITA.
const char16_t* const kExactRoundTrips[] = {
    u"コンニチワ．",
    u"ア’メガ　フ’ル．",     // accent, minor boundary
    u"キ％シャ　デ’ス％．",  // devoicing inside a word and at the end
    u"カガ＆ミ？",           // nasal g, question
    u"ギャ＆ク　ギョ＆ー．",
    u"アメ，カゼ・ハレ／／ユキ／クモ　ソラ．",  // every boundary strength
    u"シュ％ッパツ　チ％カク　ツ％キ　ヒ％ト　フ％ク　ピ％ク　プ％ク　テュ％ク．",
    u"ヴァイオリン　ティー　ドゥ　ファ　ウィ　ヂャ．",
    u"ヵ　ヶ　ヮ．",  // small kana the reader accepts alone
    u"アッ’タ　ホ’ンヤ／ロ’ー．",
    u"",
};

TEST(PhonemeConvRoundTrip, WriterStringsComeBackUnchanged) {
    for (const char16_t* text : kExactRoundTrips) {
        const auto back = RoundTrip(text);
        EXPECT_EQ(back.code, 0);
        EXPECT_EQ(back.text, Utf8(text)) << "via " << ToJeita(text).text;
    }
}

// What JEITA cannot hold comes back in the writer's nearest form.
const Case kLossyRoundTrips[] = {
    {u"ア＊メ　カ”ゼ．", u"ア’メ　カ’ゼ．"},         // accent-phrase kinds
    {u"Ｓ７Ｆ３Ｉ２　アメ．", u"アメ．"},            // voice commands
    {u"Ｓ７，", u"，"},                              // a unit of commands only
    {u"＃６４　アメ．", u"アメ．"},                  // leading fixed sound
    {u"アメ＃５カゼ．", u"アメ，カゼ．"},            // fixed sound inside: the reader pauses
    {u"アメ＄Ｗガ＠０＄Ｗ＄Ｓ．＄Ｗ", u"アメガ．"},  // markers and pause values
    {u"カ゜ミ－", u"ガ＆ミー"},                      // reader spellings of nasal g, long vowel
    {u"ア、イ。ウ：", u"ア，イ．ウ・"},              // the reader's synonyms of unit ends
    {u"ＳＨＩＮＢＵＮ　ＫＡＫＫＯ．", u"シンブン　カッコ．"},
    {u"ア　　イ＿ウ", u"ア　イ　ウ"},
    {u"ッカ　ーア　アッー．", u"カ　ア　アッ．"},  // morae the reader never speaks
    {u"リ％ア＆", u"リア"},                        // marks on morae without such a form
    {u"ァ　イャ．", u"ア　イヤ．"},                // small kana alone are written full-size
    {u"’ア’メ’．", u"ア’メ．"},                    // only the first mark after a mora counts
};

TEST(PhonemeConvRoundTrip, WhatJeitaCannotHoldTakesTheWritersForm) {
    for (const Case& c : kLossyRoundTrips) {
        const auto back = RoundTrip(c.from);
        EXPECT_EQ(back.code, 0);
        EXPECT_EQ(back.text, Utf8(c.to)) << Utf8(c.from);
    }
}

const Case kToJeita[] = {
    {u"ア’メ　カ＊ゼ／ハ”レ／／ユ’キ．", u"ア’メ／カ’ゼ｜ハ’レ｜｜ユ’キ。"},
    {u"キ％シャ　デ’ス％？", u"＿キシャ／デ’＿ス？"},
    {u"カガ＆ミ　ギャ＆ク，", u"カカ゜ミ／キ゜ャク、"},
    {u"Ｖ５　ア・イ", u"ア・イ"},
    {u"アＫＫＡ　ＫＫＡ　ＫＷＡ　ＹＥ　ＮＮ", u"アッカ／カ／クア／イエ／ンン"},
    {u"ア＜イ＜．", u"ア／イ。"},  // "＜" closes a phrase, but not before a boundary
    {u"キ％ャ", u"＿キヤ"},        // two morae to the reader, so not "キャ"
    {u"", u""},
};

TEST(PhonemeConvVX2JEITA, WritesKatakanaWithJeitaMarks) {
    for (const Case& c : kToJeita) {
        const auto r = ToJeita(c.from);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.text, Utf8(c.to)) << Utf8(c.from);
    }
}

TEST(PhonemeConvVX2JEITA, ReadsSingleByteFormsAsTheReaderDoes) {
    // ASCII marks and half-width katakana with a voicing mark; stray bytes are ignored.
    const std::string bytes = "\xB1'\xD2 \xB6\xDE\xDC\x80\xDE\xFF.";
    const auto r = kvxphon_test::Run(PhonemeConvVX2JEITA, bytes);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, Utf8(u"ア’メ／ガワ。"));
}

TEST(PhonemeConvJEITA2VX, ReadsHalfWidthKanaAndAsciiMarks) {
    const auto r = kvxphon_test::Run(PhonemeConvJEITA2VX, "\xB6'\xBE\xDE/\xB7\xAC_\xBD|\xB1,");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, Utf8(u"カ’ゼ　キャス％／ア，"));
}

const Case kToEngine[] = {
    {u"カ’ゼ／カ゜ミ｜｜ソ’ラ｜ア・イ、ウ。エ？", u"カ’ゼ　ガ＆ミ／／ソ’ラ／ア・イ，ウ．エ？"},
    {u"＿キシャ＿リ＿ー", u"キ％シャリー"},  // devoicing kept only where the engine has it
    {u"キ゜ャ／ＫＫＡ／ＳＳＨＩ／ＮＮ", u"ギャ＆　ッカ　ッシ　ンン"},
    {u"ア，イ．", u"ア，イ．"},
    {u"’ア’イ’", u"ア’イ"},
};

TEST(PhonemeConvJEITA2VX, WritesTheWritersForms) {
    for (const Case& c : kToEngine) {
        const auto r = ToEngine(c.from);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.text, Utf8(c.to)) << Utf8(c.from);
    }
}

TEST(PhonemeConvJEITA2VX, RejectsWhatIsNotJeitaNotation) {
    const std::string kInvalid[] = {
        Sjis(u"アメ＃"), Sjis(u"＿"), Sjis(u"＿、"), Sjis(u"゜"),   Sjis(u"ヰ"),
        Sjis(u"ＫＫ"),   Sjis(u"あ"), Sjis(u"Ｓ７"), Sjis(u"ア％"), Sjis(u"ガ＆"),
        "\x83",          "abc",       "\x81\x7F",
    };
    for (const std::string& source : kInvalid) {
        const auto r = kvxphon_test::Run(PhonemeConvJEITA2VX, source);
        EXPECT_EQ(r.code, -1) << r.text;
        EXPECT_EQ(r.text, "<null>");
    }
}

TEST(PhonemeConv, NullArgumentsAreRejected) {
    using Fn = int32_t (*)(const char*, char**);
    for (Fn convert : {Fn{PhonemeConvVX2JEITA}, Fn{PhonemeConvJEITA2VX}}) {
        char* out = reinterpret_cast<char*>(1);
        EXPECT_EQ(convert(nullptr, &out), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(convert("", nullptr), -1);
    }
    EXPECT_EQ(PhonemeConvFree(nullptr), -1);
}

TEST(PhonemeConv, NoMemoryLeavesNoResult) {
    const auto failing = [](size_t) -> void* { return nullptr; };
    for (auto direction :
         {kvxphon::Direction::kEngineToJeita, kvxphon::Direction::kJeitaToEngine}) {
        char* out = reinterpret_cast<char*>(1);
        EXPECT_EQ(kvxphon::Convert(direction, Sjis(u"アメ．").c_str(), &out, failing), -2);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(PhonemeConv, ResultIsOnTheProcessHeapAndFreedOnce) {
    char* out = nullptr;
    ASSERT_EQ(PhonemeConvVX2JEITA(Sjis(u"アメ．").c_str(), &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(PhonemeConvFree(out), 0);
}

}  // namespace
