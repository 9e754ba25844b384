// The builder's readers of outside files (WAV, labels, F0 tracks, scripts) take good files
// whole and refuse bad ones with a message that says what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/kvxvoice/recording.h"
#include "tools/kvxvoice/recording_script.h"

namespace kvx::tools::voice {
namespace {

TEST(VoiceFiles, WavRoundTripsAndBadFilesAreRefused) {
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    // makeWav and parseWav must be inverse: the rate and every sample, including both int16
    // extremes, come back unchanged.
    const std::vector<uint8_t> good = makeWav(22050, samples);
    uint32_t rate = 0;
    std::vector<int16_t> back;
    std::string error;
    ASSERT_TRUE(parseWav(good.data(), good.size(), &rate, &back, &error)) << error;
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(back, samples);

    struct Case {
        const char* what;
        size_t at;  // byte to change (or the size to cut to, when cut is set)
        uint8_t value;
        bool cut;
        const char* error;
    };
    // Offsets follow the canonical 44-byte PCM WAV header: 20 is the format tag, 22 the channel
    // count, 34 bits per sample, and 36 the start of the data chunk. Six samples make 56 bytes, so
    // cutting to 50 leaves the data shorter than declared, and cutting to 8 keeps only the RIFF
    // size field.
    const Case kCases[] = {
        {"not RIFF", 0, 'X', false, "not a RIFF WAVE"},
        {"stereo", 22, 2, false, "not mono"},
        {"8-bit", 34, 8, false, "not 16-bit"},
        {"not PCM", 20, 3, false, "not PCM"},
        {"data chunk cut short", 50, 0, true, "runs past the end"},
        {"no data chunk", 36, 0, true, "no data chunk"},
        {"header only", 8, 0, true, "not a RIFF WAVE"},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> bad = good;
        if (c.cut)
            bad.resize(c.at);
        else
            bad[c.at] = c.value;
        EXPECT_FALSE(parseWav(bad.data(), bad.size(), &rate, &back, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(VoiceFiles, LabelsAreCheckedLineByLine) {
    std::vector<Phone> phones;
    std::string error;
    ASSERT_TRUE(
        parseLabels("0 1000 sil\n1000 2500 k\n\n2500 4000 a\r\n4000 5000 pau\n", &phones, &error))
        << error;
    ASSERT_EQ(phones.size(), 4u);
    EXPECT_EQ(phones[1].cls, 38);
    EXPECT_EQ(phones[2].start, 2500);
    EXPECT_EQ(phones[3].cls, 0);
    EXPECT_EQ(formatLabels(phones), "0 1000 sil\n1000 2500 k\n2500 4000 a\n4000 5000 pau\n");

    struct Case {
        const char* text;
        const char* error;
    };
    // The last number overflows even a 64-bit integer, and it must be refused as not an integer
    // rather than wrap around.
    const Case kCases[] = {
        {"", "no phonemes"},
        {"0 100\n", "expected 'start end phoneme'"},
        {"0 100 a extra\n", "expected"},
        {"0 1e3 a\n", "integers"},
        {"100 100 a\n", "end after it starts"},
        {"0 100 a\n50 200 i\n", "overlap"},
        {"0 100 xa\n", "unknown phoneme 'xa'"},
        {"0 99999999999999999999 a\n", "integers"},
    };
    for (const Case& c : kCases) {
        EXPECT_FALSE(parseLabels(c.text, &phones, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

TEST(VoiceFiles, F0TracksMustHoldWhatTheirHeaderSays) {
    F0Track track;
    std::string error;
    // The header gives the frame period in ms and the frame count; frame 1, at 5 ms, holds 200.5
    // Hz, and a time past the last frame reads 0.
    ASSERT_TRUE(parseF0("5 3\n0\n200.5\n0\n", &track, &error)) << error;
    EXPECT_DOUBLE_EQ(track.periodMs, 5);
    EXPECT_DOUBLE_EQ(track.at(0.005), 200.5);
    EXPECT_DOUBLE_EQ(track.at(1.0), 0);  // past the end
    F0Track again;
    ASSERT_TRUE(parseF0(formatF0(track), &again, &error));
    EXPECT_EQ(again.hz, track.hz);

    // Refused: an empty text, a header without a count, a zero period, fewer or more values than
    // the count, a negative or NaN value, and a negative count.
    const char* kBad[] = {"",          "5\n",        "0 1\n100\n", "5 2\n100\n", "5 1\n100\n100\n",
                          "5 1\n-3\n", "5 1\nnan\n", "5 -1\n"};
    for (const char* text : kBad) EXPECT_FALSE(parseF0(text, &track, &error)) << text;
}

TEST(VoiceFiles, ScriptLinesNeedAnIdAndText) {
    std::vector<ScriptLine> lines;
    std::string error;
    // Comment and blank lines are skipped, and an id may hold letters, digits, '-' and '_'.
    ASSERT_TRUE(parseScript("# comment\nv1\tアイウ。\n\nx-2_b\tカ、\n", &lines, &error)) << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].id, "x-2_b");
    EXPECT_EQ(lines[1].text, "カ、");
    // Refused: a line with no tab, an empty id, empty text, and an id containing a slash or a
    // space.
    for (const char* bad : {"noTab\n", "\tテキスト\n", "id\t\n", "a/b\tア\n", "a b\tア\n"}) {
        EXPECT_FALSE(parseScript(bad, &lines, &error)) << bad;
    }
}

}  // namespace
}  // namespace kvx::tools::voice
