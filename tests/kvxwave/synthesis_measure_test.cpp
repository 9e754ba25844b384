// What the voice settings do to the audio, measured from the samples of a voice with real
// units: speaking rate, pitch level, intonation range, volume, accent and pauses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kvxwave/kvxwave.h"
#include "tests/kvxwave/audio_measure.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave {
namespace {

using testing::Handle;
using testing::sjis;
using testing::VoiceFile;

constexpr uint32_t kRate = 16000;

class SynthesisMeasure : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { voice_ = new VoiceFile(tools::wavedic::TestVoiceOptions{}); }
    static void TearDownTestSuite() {
        delete voice_;
        voice_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(voice_->ok());
        handle_ = std::make_unique<Handle>(voice_->path());
        ASSERT_EQ(handle_->status(), 0);
    }
    void set(int32_t id, int32_t value) { ASSERT_EQ(SYT2_setProperty(h(), id, value), 0) << id; }
    SYT2_HANDLE h() const { return handle_->get(); }

    std::vector<int16_t> speak(const char* utf8) {
        const std::string text = sjis(utf8);
        EXPECT_EQ(SYT2_prepareA(h(), text.c_str(), 0, 0, nullptr), 0);
        int32_t last = -99;
        const std::vector<uint8_t> bytes = testing::generateAll(h(), 8192, &last);
        EXPECT_EQ(last, 0) << utf8;
        SYT2_stop(h());
        return testing::pcmSamples(bytes);
    }

    static VoiceFile* voice_;
    std::unique_ptr<Handle> handle_;
};
VoiceFile* SynthesisMeasure::voice_ = nullptr;

// Fifteen voiced morae in one breath group, whose intrinsic lengths average the reference.
const char kPhrase[] = "ナラマナラ　マナラマナ　ラマナラマ。";
constexpr int kPhraseMorae = 15;

TEST_F(SynthesisMeasure, SpeakingRateFollowsTheSpeedSettings) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t range, level;  // mode 0
        int32_t step;          // mode 1
        double morae;          // target morae per second
    };
    const Case kCases[] = {
        {"slowest level", 0, 0, 0, 0, 4.0},
        {"level 3", 0, 0, 3, 0, 4.0 + 3.0 * 3 / 5},
        {"reference", 0, 0, 5, 0, 7.0},
        {"level 7", 0, 0, 7, 0, 7.0 + 7.0 * 2 / 4},
        {"fastest level", 0, 0, 9, 0, 14.0},
        {"narrow range", 0, 6, 9, 0, 14.0 - 7.0 * 6 / 9},
        {"step 5", 1, 0, 0, 5, 7.0 * std::pow(3.0, 0.5)},
        {"stretched slower than 4", 1, 0, 0, -10, 7.0 / 3.0},
        {"stretched faster than 14", 1, 0, 0, 10, 21.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        set(SYT2PROP_PARAMMODE, c.mode);
        if (c.mode == 0) {
            set(SYT2PROP_SPEEDRANGE, c.range);
            set(SYT2PROP_SPEED, c.level);
        } else {
            set(SYT2PROP_SPEED, c.step);
        }
        const std::vector<int16_t> audio = speak(kPhrase);
        const double seconds = testing::soundingSpanMs(audio, kRate) / 1000.0;
        ASSERT_GT(seconds, 0.0);
        EXPECT_NEAR(kPhraseMorae / seconds, c.morae, c.morae * 0.10);
    }
}

TEST_F(SynthesisMeasure, MedianPitchFollowsThePitchLevel) {
    std::vector<double> medians;
    for (int level = 1; level <= 5; ++level) {
        set(SYT2PROP_PITCH, level);
        const auto f0 = testing::voiced(testing::trackF0(speak(kPhrase), kRate));
        ASSERT_GT(f0.size(), 10u) << "level " << level;
        medians.push_back(testing::percentile(f0, 0.5));
    }
    for (size_t i = 1; i < medians.size(); ++i) {
        // Each level is a quarter octave above the one below.
        EXPECT_NEAR(medians[i] / medians[i - 1], std::pow(2.0, 0.25), 0.06) << "level " << i + 1;
    }
    // The contour rides above the base frequency of the level (120 Hz at level 3).
    EXPECT_GT(medians[2], 120.0);
    EXPECT_LT(medians[2], 120.0 * 1.6);
}

TEST_F(SynthesisMeasure, IntonationWidensAndNarrowsThePitchRange) {
    std::vector<double> ranges;
    for (int intonation = 0; intonation <= 3; ++intonation) {
        set(SYT2PROP_INTONATION, intonation);
        const auto f0 = testing::voiced(testing::trackF0(speak(kPhrase), kRate));
        ASSERT_GT(f0.size(), 10u);
        // The range in semitones between the 5th and the 95th percentile.
        ranges.push_back(12.0 *
                         std::log2(testing::percentile(f0, 0.95) / testing::percentile(f0, 0.05)));
    }
    EXPECT_LT(ranges[0], 1.0) << "intonation 0 is the base level alone";
    EXPECT_GT(ranges[1], ranges[0] + 1.0);
    EXPECT_GT(ranges[2], ranges[1] + 0.5);
    EXPECT_GT(ranges[3], ranges[2] + 0.5);
}

TEST_F(SynthesisMeasure, VolumeStepsAreAboutThreeDecibels) {
    // Gains of the volume levels without the tone filter, as ratios to level 7.
    const double kGain[10] = {2816, 4096, 5632, 8192, 11520, 16384, 23040, 32768, 46080, 65280};
    set(SYT2PROP_VOLUME, 7);
    const double reference = testing::rmsDb(speak(kPhrase));
    for (int level = 0; level <= 9; ++level) {
        set(SYT2PROP_VOLUME, level);
        const double db = testing::rmsDb(speak(kPhrase));
        EXPECT_NEAR(db - reference, 20.0 * std::log10(kGain[level] / 32768.0), 0.3)
            << "volume " << level;
    }
}

TEST_F(SynthesisMeasure, AccentNucleusLowersThePitchAfterIt) {
    // The same morae with the accent on the first mora and flat: after the first mora the
    // accented phrase falls while the flat one stays up.
    auto laterOverEarlier = [&](const char* text) {
        const auto f0 = testing::trackF0(speak(text), kRate);
        std::vector<double> v = testing::voiced(f0);
        EXPECT_GT(v.size(), 10u);
        const size_t n = v.size();
        const std::vector<double> early(v.begin(), v.begin() + static_cast<long>(n / 5));
        const std::vector<double> late(v.begin() + static_cast<long>(n / 2), v.end());
        return testing::percentile(late, 0.5) / testing::percentile(early, 0.5);
    };
    const double accented = laterOverEarlier("ナ’ラマナラマ、");
    const double flat = laterOverEarlier("ナラマナラマ、");
    EXPECT_LT(accented, flat * 0.85) << "accented " << accented << " flat " << flat;
}

TEST_F(SynthesisMeasure, PausesHaveTheirLengthAtCommasAndSentenceEnds) {
    struct Case {
        const char* text;
        int32_t speedLevel;
        double gapMs;
    };
    const Case kCases[] = {
        {"ナラマ、マナラ。", 5, 300},       {"ナラマ。マナラ。", 5, 800},
        {"ナラマ、マナラ。", 9, 150},       {"ナラマ。マナラ。", 9, 400},
        {"ナラマ＠５０／マナラ。", 5, 500},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        set(SYT2PROP_SPEED, c.speedLevel);
        const auto gaps = testing::silentGapsMs(speak(c.text), kRate);
        ASSERT_FALSE(gaps.empty());
        const double longest = *std::max_element(gaps.begin(), gaps.end());
        EXPECT_NEAR(longest, c.gapMs, c.gapMs * 0.10 + 10);
    }
}

}  // namespace
}  // namespace kvx::wave
