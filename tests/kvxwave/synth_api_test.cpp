// The waveform library's exported interface: creation, the property table in both parameter
// modes, prepare's checks, the generate protocol, boundary information, paragraph search and
// status names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kvxwave/kvxwave.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave {
namespace {

using testing::generateAll;
using testing::Handle;
using testing::sjis;
using testing::utf16;
using testing::VoiceFile;
using tools::wavedic::SyntheticVoiceOptions;

class SynthApi : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(voice_.ok());
        ASSERT_EQ(handle_.status(), 0);
    }
    SYT2_HANDLE h() const { return handle_.get(); }
    int32_t get(int32_t id) const {
        int32_t v = -999;
        EXPECT_EQ(SYT2_getProperty(h(), id, &v), 0) << "property " << id;
        return v;
    }

    VoiceFile voice_;
    Handle handle_{voice_.path()};
};

TEST(SynthCreate, RefusesBadArgumentsAndFiles) {
    SYT2_HANDLE handle = reinterpret_cast<SYT2_HANDLE>(0x1);
    EXPECT_EQ(SYT2_createA(nullptr, "x"), SYT2RET_INVALHANDLE);
    EXPECT_EQ(SYT2_createA(&handle, nullptr), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_createA(&handle, "/tmp/kvx-syt-no-such-file.wdic"), SYTERR_INVALWDICNAME);
    const std::string junk = "/tmp/kvx-syt-junk-" + std::to_string(getpid());
    std::ofstream(junk) << "not a wave dictionary";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SYT2_createA(&handle, junk.c_str()), SYTERR_INVALWDICNAME);
    ::testing::internal::GetCapturedStderr();
    std::remove(junk.c_str());
    SyntheticVoiceOptions badFlag;
    badFlag.voiceFlag = 3;
    VoiceFile bad(badFlag, "flag3");
    ASSERT_TRUE(bad.ok());
    EXPECT_EQ(SYT2_createA(&handle, bad.path()), SYTERR_INVALWDICNAME);
    EXPECT_EQ(handle, reinterpret_cast<SYT2_HANDLE>(0x1)) << "out pointer written on failure";

    EXPECT_EQ(SYT2_createW(nullptr, u"x"), SYT2RET_INVALHANDLE);
    EXPECT_EQ(SYT2_createW(&handle, nullptr), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_createW(&handle, u""), SYT2RET_INVALPARAM);
    // A path without an exact Shift_JIS form is refused rather than turned into another name
    // ("?" or a look-alike) that might exist.
    for (const char16_t* path : {u"/tmp/\u00e9.dic", u"/tmp/\U0001F600.dic", u"/tmp/\xD83D"}) {
        EXPECT_EQ(SYT2_createW(&handle, path), SYT2RET_INVALPARAM);
    }
    EXPECT_EQ(SYT2_destroy(nullptr), SYT2RET_INVALHANDLE);
}

TEST(SynthCreate, WideAndNarrowOpenTheSameVoiceAndVoiceType) {
    struct Case {
        uint8_t flag;
        int32_t voiceType;
    };
    for (const Case c : {Case{1, 2}, Case{2, 1}}) {
        SyntheticVoiceOptions options;
        options.voiceFlag = c.flag;
        options.sampleRate = 22050;
        VoiceFile voice(options, "type");
        SYT2_HANDLE handle = nullptr;
        ASSERT_EQ(SYT2_createW(&handle, utf16(voice.path()).c_str()), 0);
        int32_t v = 0;
        EXPECT_EQ(SYT2_getProperty(handle, SYT2PROP_VOICETYPE, &v), 0);
        EXPECT_EQ(v, c.voiceType);
        EXPECT_EQ(SYT2_getProperty(handle, SYT2PROP_SAMPLERATE, &v), 0);
        EXPECT_EQ(v, 22050);
        EXPECT_EQ(SYT2_destroy(handle), 0);
    }
}

TEST_F(SynthApi, DefaultsAfterCreate) {
    struct Case {
        int32_t id;
        int32_t value;
    };
    const Case kCases[] = {{0, 3},  {1, 5},  {2, 0},  {3, 7},  {4, 2},      {5, 0},  {6, 1},
                           {7, 5},  {8, 0},  {9, 9},  {10, 0}, {11, 9},     {12, 0}, {13, 9},
                           {14, 0}, {15, 3}, {16, 2}, {17, 0}, {19, 16000}, {20, 0}};
    for (const Case& c : kCases) EXPECT_EQ(get(c.id), c.value) << "property " << c.id;
    double d = 0;
    EXPECT_EQ(SYT2_getProperty2(h(), SYT2PROP2_WAVEMAKERATIO, &d), 0);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(SYT2_getProperty2(h(), SYT2PROP2_ECHORATIO, &d), 0);
    EXPECT_EQ(d, 0.0);
}

TEST_F(SynthApi, IntegerPropertyRangesInBothModes) {
    struct Case {
        int32_t mode;
        int32_t id;
        int32_t value;
        int32_t status;  // of the set; a successful set reads back
    };
    const Case kCases[] = {
        {0, 0, 1, 0},   {0, 0, 5, 0},      {0, 0, 0, -3},   {0, 0, 6, -3},   {1, 0, -10, 0},
        {1, 0, 10, 0},  {1, 0, 11, -3},    {1, 0, -11, -3}, {0, 1, 0, 0},    {0, 1, 9, 0},
        {0, 1, 10, -3}, {1, 1, -10, 0},    {1, 1, 10, 0},   {1, 1, 11, -3},  {0, 2, 9, 0},
        {0, 2, -1, -3}, {1, 2, 0, -13},    {0, 3, 0, 0},    {0, 3, 9, 0},    {1, 3, 10, -3},
        {0, 4, 3, 0},   {0, 4, 4, -3},     {1, 5, 1, 0},    {1, 5, 2, -3},   {0, 6, 1, -3},
        {0, 9, 9, -3},  {0, 15, 3, -3},    {0, 17, 2, -3},  {0, 18, 0, -13}, {1, 18, 1, 0},
        {1, 18, 2, -3}, {0, 19, 8000, -3}, {0, 20, 2, 0},   {0, 20, 3, -3},  {0, 20, -1, -3},
        {0, 21, 0, -3}, {1, -1, 0, -3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " id " + std::to_string(c.id) + " value " +
                     std::to_string(c.value));
        ASSERT_EQ(SYT2_setProperty(h(), SYT2PROP_PARAMMODE, c.mode), 0);
        EXPECT_EQ(SYT2_setProperty(h(), c.id, c.value), c.status);
        if (c.status == 0) {
            EXPECT_EQ(get(c.id), c.value);
        }
    }
    // Voice type is accepted and ignored; the mode-only properties refuse their reads too.
    EXPECT_EQ(SYT2_setProperty(h(), SYT2PROP_VOICETYPE, 1), 0);
    EXPECT_EQ(get(SYT2PROP_VOICETYPE), 2);
    int32_t v = 0;
    ASSERT_EQ(SYT2_setProperty(h(), SYT2PROP_PARAMMODE, 1), 0);
    EXPECT_EQ(SYT2_getProperty(h(), SYT2PROP_SPEEDRANGE, &v), SYTERR_INVALMODE);
    ASSERT_EQ(SYT2_setProperty(h(), SYT2PROP_PARAMMODE, 0), 0);
    EXPECT_EQ(SYT2_getProperty(h(), SYT2PROP_REGISTER, &v), SYTERR_INVALMODE);
    EXPECT_EQ(SYT2_getProperty(h(), 0, nullptr), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_getProperty(nullptr, 0, &v), SYT2RET_INVALHANDLE);
    EXPECT_EQ(SYT2_setProperty(nullptr, 0, 3), SYT2RET_INVALHANDLE);
}

TEST_F(SynthApi, RealPropertiesFollowTheFrequencyAndSpeedTables) {
    const double f = 140.0;  // level 3 of the synthetic voice
    double d = 0;
    for (int32_t level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(SYT2_setProperty(h(), SYT2PROP_PITCH, level), 0);
        ASSERT_EQ(SYT2_getProperty2(h(), SYT2PROP2_PITCH, &d), 0);
        EXPECT_NEAR(d, f * std::pow(2.0, (level - 3) / 4.0), 1e-9);
        ASSERT_EQ(SYT2_setProperty(h(), SYT2PROP_PITCH, level == 3 ? 1 : 3), 0);
        ASSERT_EQ(SYT2_setProperty2(h(), SYT2PROP2_PITCH, d), 0);
        EXPECT_EQ(get(SYT2PROP_PITCH), level);
    }
    struct PitchCase {
        double hz;
        int32_t status;
        int32_t level;
    };
    const PitchCase kPitch[] = {
        {0.0, 0, 1},
        {-1.0, 0, 5},
        {f * 0.7, -3, 5},
        {f * 1.42, -3, 5},
        {f * 1.01, 0, 3},
        {(f + f * std::pow(2.0, 0.25)) / 2, 0, 3},  // the midpoint takes the lower level
        {(f + f * std::pow(2.0, 0.25)) / 2 * 1.0001, 0, 4},
        {NAN, -3, 4},
    };
    for (const PitchCase& c : kPitch) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(SYT2_setProperty2(h(), SYT2PROP2_PITCH, c.hz), c.status);
        EXPECT_EQ(get(SYT2PROP_PITCH), c.level);
    }
    ASSERT_EQ(SYT2_getProperty2(h(), SYT2PROP2_PITCH_MIN, &d), 0);
    EXPECT_NEAR(d, f / std::sqrt(2.0), 1e-9);
    ASSERT_EQ(SYT2_getProperty2(h(), SYT2PROP2_PITCH_MAX, &d), 0);
    EXPECT_NEAR(d, f * std::sqrt(2.0), 1e-9);

    struct SpeedCase {
        double speed;
        int32_t range;
        int32_t level;
    };
    // 7.0 appears in every row; the first met (range 0, level 5) wins.
    const SpeedCase kSpeed[] = {{7.0, 0, 5},  {14.0, 0, 9}, {3.0, 0, 0},
                                {12.0, 0, 8}, {13.0, 1, 9}, {20.0, 0, 9}};
    for (const SpeedCase& c : kSpeed) {
        SCOPED_TRACE(c.speed);
        ASSERT_EQ(SYT2_setProperty2(h(), SYT2PROP2_SPEED, c.speed), 0);
        EXPECT_EQ(get(SYT2PROP_SPEEDRANGE), c.range);
        EXPECT_EQ(get(SYT2PROP_SPEED), c.level);
    }
    ASSERT_EQ(SYT2_setProperty(h(), SYT2PROP_SPEEDRANGE, 9), 0);
    ASSERT_EQ(SYT2_getProperty2(h(), SYT2PROP2_SPEED, &d), 0);
    EXPECT_NEAR(d, 7.0, 1e-9);
    ASSERT_EQ(SYT2_setProperty(h(), SYT2PROP_PARAMMODE, 1), 0);
    ASSERT_EQ(SYT2_setProperty(h(), SYT2PROP_SPEED, -10), 0);
    ASSERT_EQ(SYT2_getProperty2(h(), SYT2PROP2_SPEED, &d), 0);
    EXPECT_NEAR(d, 4.0, 1e-9);

    EXPECT_EQ(SYT2_setProperty2(h(), SYT2PROP2_WAVEMAKERATIO, 5.0), 0);
    ASSERT_EQ(SYT2_getProperty2(h(), SYT2PROP2_WAVEMAKERATIO, &d), 0);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(SYT2_setProperty2(h(), SYT2PROP2_WAVEMAKERATIO, 0.1), 0);
    ASSERT_EQ(SYT2_getProperty2(h(), SYT2PROP2_WAVEMAKERATIO, &d), 0);
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(SYT2_setProperty2(h(), SYT2PROP2_ECHORATIO, 1.0), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_setProperty2(h(), SYT2PROP2_ECHORATIO, -0.1), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_setProperty2(h(), SYT2PROP2_ECHORATIO, 0.5), 0);
    EXPECT_EQ(SYT2_setProperty2(h(), 8, 1.0), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_setProperty2(h(), SYT2PROP2_SPEED_MIN, 1.0), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_getProperty2(h(), 0, nullptr), SYT2RET_INVALPARAM);
}

TEST_F(SynthApi, PrepareChecksItsArguments) {
    const std::string text = sjis("ア。");
    Lng2DivText nullText{nullptr, 0, nullptr};
    char word[] = "x";
    Lng2DivText badKind{word, 4, nullptr};
    struct Case {
        const char* name;
        bool nullHandle;
        const char* text;
        int32_t mode;
        const Lng2DivText* marks;
        int32_t status;
    };
    const Case kCases[] = {
        {"null handle", true, text.c_str(), 0, nullptr, SYT2RET_INVALHANDLE},
        {"null text", false, nullptr, 0, nullptr, SYT2RET_INVALPARAM},
        {"empty text", false, "", 0, nullptr, SYT2RET_INVALPARAM},
        {"mark mode 2", false, text.c_str(), 2, nullptr, SYT2RET_INVALPARAM},
        {"mark mode -1", false, text.c_str(), -1, nullptr, SYT2RET_INVALPARAM},
        {"mark without text", false, text.c_str(), 1, &nullText, SYTERR_NOMEM},
        {"mark kind 4", false, text.c_str(), 1, &badKind, SYTERR_NOMEM},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SYT2_prepareA(c.nullHandle ? nullptr : h(), c.text, 0, c.mode, c.marks),
                  c.status);
    }
    // Every failure left the handle idle; a good prepare is taken once.
    EXPECT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 0, nullptr), 0);
    EXPECT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 0, nullptr), SYTERR_SEQUENCE);
    EXPECT_EQ(SYT2_setProperty(h(), SYT2PROP_OUTPUTFORMAT, 1), SYTERR_SEQUENCE);
    EXPECT_EQ(get(SYT2PROP_OUTPUTFORMAT), 0);
    EXPECT_EQ(SYT2_stop(h()), 0);
    EXPECT_EQ(SYT2_stop(h()), 0);
    EXPECT_EQ(SYT2_stop(nullptr), SYT2RET_INVALHANDLE);
    EXPECT_EQ(SYT2_prepareW(h(), nullptr, 0, 0, nullptr), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_prepareW(nullptr, u"ア", 0, 0, nullptr), SYT2RET_INVALHANDLE);
    EXPECT_EQ(SYT2_prepareW(h(), u"", 0, 0, nullptr), SYT2RET_INVALPARAM);
    EXPECT_EQ(SYT2_prepareW(h(), u"＃１２", 999, 0, nullptr), 0);
    EXPECT_EQ(generateAll(h()).size(), 3200u) << "wide text converted and spoken";
}

TEST_F(SynthApi, GenerateHandsOutAUnitInPiecesAndThenReportsTheEnd) {
    uint8_t byte = 0;
    uint32_t written = 77;
    EXPECT_EQ(SYT2_generate(h(), &byte, 1, &written, nullptr), SYTERR_SEQUENCE);
    EXPECT_EQ(written, 77u) << "count written with an error";
    EXPECT_EQ(SYT2_generate(nullptr, &byte, 1, &written, nullptr), SYT2RET_INVALHANDLE);

    // Fixed sound 12: 100 ms at 16 kHz, 3200 bytes of PCM.
    const std::string text = sjis("＃１２");
    ASSERT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 0, nullptr), 0);
    EXPECT_EQ(SYT2_generate(h(), nullptr, 0, &written, nullptr), SYTRET_CONTINUE);
    EXPECT_EQ(written, 0u);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 3200; ++i) {
        ASSERT_EQ(SYT2_generate(h(), &byte, 1, &written, nullptr), SYTRET_CONTINUE) << i;
        ASSERT_EQ(written, 1u);
        bytes.push_back(byte);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SYT2_generate(h(), &byte, 1, &written, nullptr), SYTERR_NOERR);
        EXPECT_EQ(written, 0u);
    }
    EXPECT_EQ(SYT2_generate(h(), nullptr, 0, nullptr, nullptr), SYTERR_NOERR);
    ASSERT_EQ(SYT2_stop(h()), 0);

    // The same audio in one large buffer, complete in one call.
    ASSERT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 0, nullptr), 0);
    std::vector<uint8_t> whole(10000);
    EXPECT_EQ(SYT2_generate(h(), whole.data(), 10000, &written, nullptr), SYTERR_NOERR);
    ASSERT_EQ(written, 3200u);
    whole.resize(written);
    EXPECT_EQ(whole, bytes);
    ASSERT_EQ(SYT2_stop(h()), 0);
}

TEST_F(SynthApi, UtteranceStopsAtAFixedSoundBeyondTheTable) {
    struct Case {
        const char* text;
        size_t bytes;
    };
    const Case kCases[] = {
        {"＃０１＃６５＃０１", 12800},  // the first sound, then the end
        {"＃６４", 0},                  // the chime is in the table (checked apart)
        {"、＃６５＃０１", 9600},       // a pause of 300 ms, then the end
        {"＃１２３＃", 0},              // no usable number: stepped over
        {"Ｖ０　、＃００", 12800},      // commands take effect (silence, same length)
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string text = sjis(c.text);
        ASSERT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 0, nullptr), 0);
        int32_t last = 0;
        const std::vector<uint8_t> audio = generateAll(h(), 1000, &last);
        EXPECT_EQ(last, 0);
        if (c.bytes != 0) {
            EXPECT_EQ(audio.size(), c.bytes);
        } else if (std::strcmp(c.text, "＃６４") == 0) {
            EXPECT_GT(audio.size(), 0u);
        } else {
            EXPECT_EQ(audio.size(), 0u);
        }
        ASSERT_EQ(SYT2_stop(h()), 0);
    }
    EXPECT_EQ(get(SYT2PROP_VOLUME), 0) << "a command stays in force after the utterance";
}

TEST_F(SynthApi, LengthLimitsThePreparedText) {
    const std::string text = sjis("＃０１＃０２");
    ASSERT_EQ(SYT2_prepareA(h(), text.c_str(), 6, 0, nullptr), 0);
    EXPECT_EQ(generateAll(h()).size(), 12800u);
    ASSERT_EQ(SYT2_stop(h()), 0);
}

TEST(SynthMarks, ReportMarksPhonemesAndTheCallersNodes) {
    VoiceFile voice(tools::wavedic::TestVoiceOptions{}, "marks");
    ASSERT_TRUE(voice.ok());
    Handle handle(voice.path());
    ASSERT_EQ(handle.status(), 0);
    auto h = [&] { return handle.get(); };
    const std::string text = sjis("＃１２ア。＄Ｗイ、＄Ｗ＄Ｓ");
    std::string first = sjis("ア"), second = sjis("イ"), empty;
    Lng2DivText n3{&second[0], 1, nullptr};
    Lng2DivText n2{&empty[0], 0, &n3};  // empty texts are skipped
    Lng2DivText n1{&first[0], 2, &n2};
    ASSERT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 1, &n1), 0);
    BoundInfo bound;
    std::memset(&bound, 0x5A, sizeof bound);
    std::vector<uint8_t> buffer(100000);
    uint32_t written = 0;
    ASSERT_EQ(SYT2_generate(h(), buffer.data(), 100000, &written, &bound), 0);
    ASSERT_EQ(bound.wordMarkCount, 2u);
    ASSERT_EQ(bound.sentenceMarkCount, 1u);
    ASSERT_NE(bound.phonemes, nullptr);
    EXPECT_EQ(std::string(bound.phonemes), sjis("ア。イ、"));
    ASSERT_EQ(bound.phonemeCount, 4u);
    // Each mark falls at the end of its unit (after the unit's closing pause): one sample
    // before it, counted in bytes from the start of the buffer.
    const uint32_t a = bound.phonemeDurations[0], i = bound.phonemeDurations[2];
    EXPECT_GT(a, 50u);
    EXPECT_GT(i, 50u);
    EXPECT_EQ(bound.phonemeDurations[1], 0u);
    EXPECT_EQ(bound.phonemeDurations[3], 0u);
    const uint32_t firstEnd = 3200 + 2 * ((a + 800) * 16 - 1);
    EXPECT_NEAR(bound.wordMarks[0], firstEnd, 4);
    EXPECT_NEAR(bound.wordMarks[1], firstEnd + 2 + 2 * ((i + 300) * 16 - 1), 8);
    EXPECT_EQ(bound.sentenceMarks[0], bound.wordMarks[1]);
    EXPECT_NEAR(written, bound.wordMarks[1] + 2, 64) << "the audio ends with the last unit";
    ASSERT_NE(bound.marks, nullptr);
    EXPECT_EQ(std::string(bound.marks->text), first);
    EXPECT_EQ(bound.marks->kind, 2u);
    ASSERT_NE(bound.marks->next, nullptr);
    EXPECT_EQ(std::string(bound.marks->next->text), second);
    EXPECT_EQ(bound.marks->next->next, nullptr);
    SYT2_freeBoundInfo(&bound);
    EXPECT_EQ(bound.wordMarkCount, 0u);
    EXPECT_EQ(bound.marks, nullptr);
    SYT2_freeBoundInfo(&bound);  // already freed: nothing happens
    SYT2_freeBoundInfo(nullptr);

    // Information nobody asked for is released, not leaked (the leak checker watches).
    ASSERT_EQ(SYT2_stop(h()), 0);
    ASSERT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 1, &n1), 0);
    EXPECT_EQ(SYT2_generate(h(), buffer.data(), 100000, &written, nullptr), 0);
    // A finished utterance hands out an empty record.
    EXPECT_EQ(SYT2_generate(h(), buffer.data(), 100000, &written, &bound), 0);
    EXPECT_EQ(bound.wordMarkCount, 0u);
    EXPECT_EQ(bound.phonemes, nullptr);
    ASSERT_EQ(SYT2_stop(h()), 0);
}

TEST(SynthParagraph, FindsTheFirstUnitEnd) {
    struct Case {
        const char* name;
        std::string text;
        uint32_t length;
        uint32_t consumed;  // 0: none found
    };
    const Case kCases[] = {
        {"kuten", sjis("アイ。ウ"), 8, 6},
        {"no end", sjis("アイ"), 4, 0},
        {"end beyond the length", sjis("アイ。"), 5, 0},
        {"touten", sjis("ア、"), 4, 4},
        {"nakaguro", sjis("・"), 2, 2},
        {"question", sjis("ア？イ"), 6, 4},
        {"ascii period", "ab.c", 4, 3},
        {"half-width kuten", "\xB1\xA1", 2, 2},
        {"invalid byte stepped over", "\x80" + sjis("ア。"), 5, 5},
        // A lead byte and any second byte are one character, as kvxphon reads them: the ","
        // inside "\x82," ends nothing.
        {"stray lead byte takes the comma", "\x82," + sjis("ア"), 4, 0},
        {"stray lead byte, then an end", "\x82," + sjis("ア。"), 6, 6},
        {"lone trailing byte", "\x80", 1, 0},
        {"none at all", "", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        uint32_t consumed = 99;
        const char* next = SYT2_getParagraph(c.text.c_str(), c.length, &consumed);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(next, c.consumed == 0 ? nullptr : c.text.c_str() + c.consumed);
    }
}

TEST(SynthErrorNames, NameEveryStatus) {
    struct Case {
        int32_t status;
        const char* name;
    };
    const Case kCases[] = {{0, "SYTERR_NOERR"},
                           {1, "SYTRET_CONTINUE"},
                           {-1, "SYT2RET_INVALHANDLE"},
                           {-3, "SYT2RET_INVALPARAM"},
                           {-8, "SYTERR_WDICFMRERROR"},
                           {-12, "SYTERR_SEQUENCE"},
                           {-14, "SYTERR_TEIKEI"},
                           {2, "UNKNOWN"},
                           {-15, "UNKNOWN"}};
    for (const Case& c : kCases) {
        EXPECT_STREQ(SYT2_getErrorStrA(c.status), c.name);
        EXPECT_EQ(std::u16string(SYT2_getErrorStrW(c.status)), utf16(c.name));
    }
}

}  // namespace
}  // namespace kvx::wave

namespace kvx::wave {
namespace {

// A character without a Shift_JIS form in a UTF-16 string is spoken as the full-width space,
// a plain separator, and not as "?", which would end the sentence as a question.
TEST_F(SynthApi, WideCharactersWithoutShiftJisFormAreSpokenAsSpaces) {
    auto speakA = [&](const std::string& text) {
        EXPECT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 0, nullptr), 0);
        std::vector<uint8_t> audio = generateAll(h());
        EXPECT_EQ(SYT2_stop(h()), 0);
        return audio;
    };
    const std::vector<uint8_t> withSpace = speakA(sjis("＃１２　＃１２"));
    ASSERT_FALSE(withSpace.empty());
    for (const char16_t* text : {u"＃１２\U0001F600＃１２", u"＃１２\xDC00＃１２"}) {
        ASSERT_EQ(SYT2_prepareW(h(), text, 0, 0, nullptr), 0);
        EXPECT_EQ(generateAll(h()), withSpace);
        EXPECT_EQ(SYT2_stop(h()), 0);
    }
}

}  // namespace
}  // namespace kvx::wave
