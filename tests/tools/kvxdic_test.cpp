/*
 * Tests the kvxdic dictionary tool from source text to finished file. Source text is parsed into a
 * DictionaryImageBuilder and built into an image; the image is dumped back to text and recompiled,
 * and the second image must match the first byte for byte. Other tests feed malformed lines and
 * check that the first error names the right line and reason, and that words the format cannot
 * hold are skipped with their line. Further tests check that readings convert to codes and back,
 * and that surfaces are normalised to full width. The last test runs the command and checks that
 * it writes output only when compilation succeeds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kvxlang/dict/system_dictionary.h"
#include "kvxlang/dict/system_dictionary_writer.h"
#include "tools/kvxdic/dictionary_source.h"
#include "tools/kvxdic/dictionary_text.h"

namespace kvxdic {
namespace {

// Reads the whole file as bytes. A missing or unreadable file yields an empty string, which
// callers read both as an absent fixture and as no output written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything one compile produces: whether parsing found the source sound, the parser's report of
// errors and skipped lines, the builder's own skipped entries, and the built image. The image
// stays empty when the source was not sound.
struct Compiled {
    bool sound = false;
    SourceReport report;
    std::vector<kvxlang::SkippedEntry> skipped;
    std::vector<uint8_t> image;
};

// Parses into a fresh builder and builds only when the source was reported sound. A failing case
// therefore leaves image and skipped empty, and only report carries information. The options
// passed to build are default-constructed.
Compiled compile(const std::string& source) {
    Compiled c;
    kvxlang::DictionaryImageBuilder builder;
    c.sound = readDictionarySource(source, &builder, &c.report);
    if (c.sound) c.image = builder.build({}, &c.skipped);
    return c;
}

// Turns an image back into source text. A failure or any warning fails the test through EXPECT
// rather than aborting, so the caller still gets whatever text was produced.
std::string dump(const std::vector<uint8_t>& image) {
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(dumpDictionary(image.data(), image.size(), &text, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    return text;
}

TEST(KvxdicSource, FixtureRoundTripsThroughDump) {
    const std::string source = readFile(KVXDIC_FIXTURES "/small.src");
    ASSERT_FALSE(source.empty());
    const Compiled first = compile(source);
    ASSERT_TRUE(first.sound);
    EXPECT_TRUE(first.report.skipped.empty());
    EXPECT_TRUE(first.skipped.empty());
    EXPECT_EQ(first.report.groups, 2u);

    // Round trip: recompiling the dump must give the identical image, and dumping that image must
    // give the identical text, so the dump is stable after one normalisation.
    const std::string text = dump(first.image);
    const Compiled second = compile(text);
    ASSERT_TRUE(second.sound);
    EXPECT_EQ(second.image, first.image);
    EXPECT_EQ(dump(second.image), text);

    // The dump holds every word line of the fixture (normalised), each exactly once.
    for (const char* line :
         {"東京駅\tトーキョーエキ\t5\t1\t-\t7000\n", "ＡＢＣ\tエービーシー\t3\t1\t-\t5\n",
          "ガッコウ\tガッコー\t0\t1\t-\t3\n", "きく\tキ’ク\t*\t93\t-\t0\n",
          "ある\tアル\t1\t536\t2:3,4:5\t0\n", "について\tニツイテ\t0\t999/1\t-\t42\n",
          "１２\t\\153\\75ジュー\t0\t12\t-\t0\n", "東\tア\t*\t0\t-\t0\n",
          "@word\t今日\tキョー\t1\t1\t12345678\n", "@word\tは\tワ\t0\t250\t00000000\n",
          "@word\t明日\tアシタ\t99\t5\t0000000F\n"}) {
        const size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        // The second search starts one byte past the first match, so a duplicate anywhere later in
        // the dump fails the check.
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << line;
    }
}

TEST(KvxdicSource, MalformedLinesNameTheirLine) {
    struct Case {
        const char* source;
        uint32_t line;
        const char* reason;
    };
    const Case kCases[] = {
        {"東\tヒガシ\t0\t1\t-\n", 1, "6 fields"},
        {"# note\n\n東\tヒガシ\t0\t1\t-\t0\textra\n", 3, "6 fields"},
        {"東\tヒガシ\tx\t1\t-\t0\n", 1, "accent"},
        {"東\tヒガシ\t128\t1\t-\t0\n", 1, "accent"},
        {"東\tヒガシ\t0\t798\t-\t0\n", 1, "part of speech"},
        {"東\tヒガシ\t0\t999\t-\t0\n", 1, "part of speech"},
        {"東\tヒガシ\t0\t999/31\t-\t0\n", 1, "compound pattern"},
        {"東\tヒガシ\t0\t1\t5:74\t0\n", 1, "attribute"},
        {"東\tヒガシ\t0\t1\t2:1,2:2\t0\n", 1, "twice"},
        {"東\tヒガシ\t0\t1\t3:1\t0\n", 1, "attribute"},
        {"東\tヒガシ\t0\t1\t-\t65536\n", 1, "F is"},
        {"東\tひがし\t0\t1\t-\t0\n", 1, "no mora"},
        {"東\t’ア\t0\t1\t-\t0\n", 1, "devoicing mark"},
        {"東\t\\172\t0\t1\t-\t0\n", 1, "raw reading code"},
        {"東\t\t0\t1\t-\t0\n", 1, "reading is empty"},
        {"\tア\t0\t1\t-\t0\n", 1, "surface is empty"},
        {"\xFF\tア\t0\t1\t-\t0\n", 1, "UTF-8"},
        {"@word\t今\tイマ\t0\t1\t00000000\n", 1, "outside a @group"},
        {"@group\n東\tヒガシ\t0\t1\t-\t0\n", 1, "1 to 9 @word"},
        {"@group\n@word\t今\tイマ\t100\t1\t00000000\n", 2, "accent"},
        {"@group\n@word\t今\tイマ\t0\t1\t0000000G\n", 2, "nibbles"},
        {"@group\n@word\t今日今日今日今日今日今\tイマ\t0\t1\t00000000\n", 2, "longer than 10"},
        {"@grouping\n", 1, "unknown directive"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        const Compiled compiled = compile(c.source);
        EXPECT_FALSE(compiled.sound);
        // ASSERT rather than EXPECT, because reading errors[0] from an empty list would be
        // undefined.
        ASSERT_FALSE(compiled.report.errors.empty());
        EXPECT_EQ(compiled.report.errors[0].line, c.line);
        EXPECT_NE(compiled.report.errors[0].text.find(c.reason), std::string::npos)
            << compiled.report.errors[0].text;
    }
}

TEST(KvxdicSource, WordsTheFormatCannotHoldAreSkippedWithTheirLine) {
    const std::string source =
        "東\tヒガシ\t0\t1\t-\t0\n"
        "☃\tユキ\t0\t1\t-\t0\n"  // no Shift_JIS form
        "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二\tア\t0\t1\t-\t0\n"  // 32
        "東京駅都東京駅都東京駅都東京駅都\tトーキョーエキトトーキョーエキトトーキョーエキトトーキョ"
        "ーエキトト\t*\t700\t5:1,2:1,4:1\t40000\n"
        "西\tニシ\t0\t1\t-\t0\n";
    const Compiled c = compile(source);
    ASSERT_TRUE(c.sound);
    ASSERT_EQ(c.report.skipped.size(), 2u);
    EXPECT_EQ(c.report.skipped[0].line, 2u);
    EXPECT_NE(c.report.skipped[0].text.find("☃"), std::string::npos);
    EXPECT_EQ(c.report.skipped[1].line, 3u);
    ASSERT_EQ(c.skipped.size(), 1u);
    EXPECT_EQ(c.skipped[0].tag, 4u);
    EXPECT_NE(c.skipped[0].reason.find("63"), std::string::npos);
    // The words on either side of the skipped ones still reach the image.
    const std::string text = dump(c.image);
    EXPECT_NE(text.find("東\tヒガシ"), std::string::npos);
    EXPECT_NE(text.find("西\tニシ"), std::string::npos);
}

TEST(KvxdicText, ReadingsToCodesAndBack) {
    struct Case {
        const char* reading;
        std::vector<uint8_t> codes;
        const char* back;  // the dump's spelling, when it differs
    };
    const Case kCases[] = {
        {"キャ", {76}, nullptr},
        {"キ’ク", {141, 8}, nullptr},
        {"ア’", {1}, "ア"},  // no devoiced form: the mark is dropped
        {"シュ’", {145}, nullptr},
        {"\\153\\75ジ", {153, 75, 53}, nullptr},
        {"ツァヴイェ", {124, 170, 171}, nullptr},
        {"ッー＿", {72, 73, 74}, nullptr},
        {"\\2\\165", {2, 165}, "イ\\165"},  // イ then ェ would read back as イェ
        {"\\3ィ", {3, 163}, "ウ\\163"},
    };
    // Each reading must encode to the expected codes and decode to the dump's spelling, and that
    // spelling must encode to the same codes again. So even where the spelling differs, as with a
    // dropped devoicing mark or a backslash code kept so two codes do not merge into one digraph,
    // the codes survive the round trip.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.reading);
        std::u16string text;
        ASSERT_TRUE(utf8ToUtf16(c.reading, &text));
        std::vector<uint8_t> codes;
        std::string reason;
        ASSERT_TRUE(readingToCodes(text, &codes, &reason)) << reason;
        EXPECT_EQ(codes, c.codes);
        const std::string back = codesToReading(codes.data(), codes.size());
        EXPECT_EQ(back, c.back != nullptr ? c.back : c.reading);
        std::u16string again;
        ASSERT_TRUE(utf8ToUtf16(back, &again));
        std::vector<uint8_t> codesAgain;
        ASSERT_TRUE(readingToCodes(again, &codesAgain, &reason));
        EXPECT_EQ(codesAgain, codes);
    }
}

TEST(KvxdicText, SurfacesAreNormalisedLikeTheAnalysedText) {
    struct Case {
        const char* given;
        const char* normalised;
    };
    const Case kCases[] = {{"abc Z9", "ＡＢＣ　Ｚ９"}, {"ｶﾞｯｺｳ", "ガッコウ"},
                           {"ﾊﾟﾝﾞ", "パン"},           {"ｳﾞ", "ヴ"},
                           {"ａｂ", "ＡＢ"},           {"~\\'\"", "￣￥’”"}};
    // toFullWidth must widen ASCII and half-width kana and fold a following half-width voiced or
    // semi-voiced mark into its kana, so ｶﾞ becomes ガ and ｳﾞ becomes ヴ. In ﾊﾟﾝﾞ the mark after ﾝ
    // is dropped.
    for (const Case& c : kCases) {
        std::u16string given, expected;
        ASSERT_TRUE(utf8ToUtf16(c.given, &given));
        ASSERT_TRUE(utf8ToUtf16(c.normalised, &expected));
        EXPECT_TRUE(toFullWidth(given) == expected) << c.given;
    }
}

// The command itself: a malformed source fails and leaves no output behind; a good one writes
// a file that the library opens.
TEST(KvxdicCommand, WritesOnlyWholeFiles) {
    const std::string dir = ::testing::TempDir();
    const std::string bad = dir + "kvxdic_bad.src";
    const std::string out = dir + "kvxdic_out.dic";
    // The output is removed first, so that an empty read after the failing run shows the tool
    // wrote nothing, rather than showing a file left over from an earlier run.
    std::remove(out.c_str());
    {
        std::ofstream f(bad);
        f << "東\tヒガシ\t0\t1\t-\t0\n東\tヒガシ\t0\n";
    }
    const std::string tool = KVXDIC_PATH;
    // Redirects the tool's stderr through the shell that std::system starts, so the error text can
    // be read back from a file.
    const std::string quiet = " 2>" + dir + "kvxdic_stderr.txt";
    EXPECT_NE(std::system((tool + " compile " + bad + " " + out + quiet).c_str()), 0);
    EXPECT_TRUE(readFile(out).empty());
    // The message must begin with the bad source's path and line, as path:2: followed by a space.
    EXPECT_NE(readFile(dir + "kvxdic_stderr.txt").find(bad + ":2: "), std::string::npos);

    ASSERT_EQ(std::system((tool + " compile " KVXDIC_FIXTURES "/small.src " + out + quiet).c_str()),
              0);
    const std::string image = readFile(out);
    kvxlang::SystemDictionary d;
    EXPECT_EQ(d.attach(reinterpret_cast<const uint8_t*>(image.data()), image.size()),
              kvxlang::SystemDictionaryStatus::kOk);
    // After a successful run, no file named like the output plus .part may remain.
    EXPECT_TRUE(readFile(out + ".part").empty());
    EXPECT_NE(std::system((tool + " compile" + quiet).c_str()), 0);  // usage
}

}  // namespace
}  // namespace kvxdic
