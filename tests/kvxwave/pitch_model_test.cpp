// The pitch contour: the base level alone with intonation 0, the limits of the index, and the
// rise of phrase and accent commands above the base.
#include "kvxwave/prosody/pitch_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kvxwave/prosody/element_parser.h"
#include "kvxwave/prosody/pitch_tables.h"
#include "kvxwave/prosody/reading_unit.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave::prosody {
namespace {

PitchTrack track(const char* utf8, PitchSettings settings, TimingList* timingOut = nullptr) {
    const std::string text = testing::sjis(utf8);
    ReadingUnit unit;
    readUnit(reinterpret_cast<const uint8_t*>(text.data()), text.size(), CutMode::kSynthesis,
             &unit);
    ElementList elements;
    parseElements(unit.symbols, 0, &elements);
    TimingList timing;
    buildTimingList(elements.elements, settings.speed, &timing);
    PitchTrack out;
    buildPitchTrack(timing, settings, &out);
    if (timingOut) *timingOut = timing;
    return out;
}

// Start times in ms of the vowel parts of a timing list, in order (each mora is a consonant
// part, possibly empty, and a vowel part).
std::vector<double> vowelStarts(const TimingList& timing) {
    std::vector<double> starts;
    double t = 0;
    for (const TimingEntry& e : timing.entries) {
        if (isPhraseRecord(e.code)) continue;
        t += e.value;
        if (isMoraCode(e.code)) starts.push_back(t);
    }
    return starts;
}

// End times in ms of the morae of a timing list, in order.
std::vector<double> moraEnds(const TimingList& timing) {
    std::vector<double> ends;
    double t = 0;
    bool vowelNext = false;
    for (const TimingEntry& e : timing.entries) {
        if (isPhraseRecord(e.code)) continue;
        t += e.value;
        if (vowelNext) ends.push_back(t);
        vowelNext = isMoraCode(e.code);
    }
    return ends;
}

int indexAt(const PitchTrack& t, double ms) {
    const size_t f = std::min(static_cast<size_t>(ms / 8), t.index.size() - 1);
    return t.index[f];
}

TEST(PitchModel, IndexesOfTheBaseLevelAndItsLimits) {
    struct Case {
        const char* name;
        double frequency;
        int intonation;
        int low, high;  // expected range of the indexes
    };
    const Case kCases[] = {
        {"121.5 Hz alone is index 64", 121.5, 0, 64, 64},
        {"above 607 Hz is held at 167", 900.0, 2, 167, 167},
        {"below 44.7 Hz is held at 0, not wrapped", 20.0, 0, 0, 0},
        {"intonation raises the contour above the base", 121.5, 2, 64, 167},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PitchSettings s;
        s.baseFrequency = c.frequency;
        s.intonation = c.intonation;
        const PitchTrack t = track("ナ’ラマ　ナラマ、", s);
        ASSERT_GT(t.index.size(), 50u);
        const auto [lo, hi] = std::minmax_element(t.index.begin(), t.index.end());
        EXPECT_GE(*lo, c.low);
        EXPECT_LE(*hi, c.high);
        if (c.low != c.high) {
            EXPECT_GT(*hi, c.low + 20) << "accents and phrases rise";
        }
    }
    EXPECT_EQ(baseLevel(121.5), 8191);
    EXPECT_NEAR(pitch::indexFrequency(64, 16000), 121.5, 2.0);
    EXPECT_NEAR(pitch::indexFrequency(0, 11025), 44.7, 1.0);
    EXPECT_NEAR(pitch::indexFrequency(167, 22050), 607, 40);
}

TEST(PitchModel, FrameCountFollowsTheDuration) {
    const PitchSettings s;
    const PitchTrack slow = track("ナラマ、", [] {
        PitchSettings p;
        p.speed = p.plainSpeed = 4.0;
        return p;
    }());
    const PitchTrack fast = track("ナラマ、", s);
    EXPECT_GT(slow.index.size(), fast.index.size());
}

// A breath group begins at the base level and rises; it does not start part-way up.
TEST(PitchModel, BreathGroupsStartAtTheBaseLevel) {
    struct Case {
        const char* text;
        bool previousEndedSentence;
    };
    const Case kCases[] = {{"ナラマ。", true}, {"ナラマ。", false}, {"ナ’ラマ、", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        PitchSettings s;
        s.baseFrequency = 121.5;  // index 64
        s.previousEndedSentence = c.previousEndedSentence;
        const PitchTrack t = track(c.text, s);
        ASSERT_GT(t.index.size(), 20u);
        // 16 ms in: an accent on the first mora may have begun its rise, the phrase not much.
        EXPECT_LE(t.index[2], 74);
        EXPECT_GT(*std::max_element(t.index.begin(), t.index.end()), 64 + 20);
    }
}

// The accented mora holds its high to its end and the voice stays up into the next mora (the
// default voice peaks there); the fall is done by the end of the mora after that.
TEST(PitchModel, AccentFallsAfterTheAccentedMora) {
    PitchSettings s;
    s.baseFrequency = 121.5;
    TimingList timing;
    const PitchTrack t = track("ナ’ラマ。", s, &timing);
    const std::vector<double> vowels = vowelStarts(timing);
    ASSERT_EQ(vowels.size(), 3u);
    const size_t second = static_cast<size_t>(vowels[1] / 8);
    ASSERT_LT(second, t.index.size());
    const int peak = *std::max_element(t.index.begin(), t.index.begin() + second);
    EXPECT_GE(indexAt(t, vowels[1] - 8), peak - 3) << "still high at the end of ナ";
    const std::vector<double> ends = moraEnds(timing);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_LE(indexAt(t, ends[2] - 8), peak - 8) << "fallen by the end of マ";
}

// An accent on the last mora is an accent, not a flat phrase: the contour differs from the
// flat phrase's and falls within the phrase after it.
TEST(PitchModel, AccentOnTheLastMoraFallsAfterThePhrase) {
    PitchSettings s;
    s.baseFrequency = 121.5;
    TimingList timing;
    const PitchTrack accented = track("ナラマ’　ナラマ。", s, &timing);
    const PitchTrack flat = track("ナラマ　ナラマ。", s);
    EXPECT_NE(accented.index, flat.index);
    const std::vector<double> vowels = vowelStarts(timing);
    ASSERT_EQ(vowels.size(), 6u);
    const int peak = *std::max_element(accented.index.begin(), accented.index.end());
    EXPECT_GE(indexAt(accented, vowels[2]), peak - 6) << "high on the accented last mora";
    EXPECT_LE(indexAt(accented, vowels[4]), peak - 10) << "fallen in the next phrase";
}

// Each accent phrase after another in a breath group starts low and rises into its second
// mora, whatever the accent of the phrase before it, as the default voice speaks.
TEST(PitchModel, NextAccentPhraseStartsLow) {
    const char* const kCases[] = {"ナラ’マ　ナラ’マ。", "ナ’ラマ　ナラ’マ。", "ナラマ’　ナラ’マ。",
                                  "ナラマ　ナラ’マ。"};
    for (const char* text : kCases) {
        SCOPED_TRACE(text);
        PitchSettings s;
        s.baseFrequency = 121.5;
        TimingList timing;
        const PitchTrack t = track(text, s, &timing);
        const std::vector<double> vowels = vowelStarts(timing);
        const std::vector<double> ends = moraEnds(timing);
        ASSERT_EQ(vowels.size(), 6u);
        ASSERT_EQ(ends.size(), 6u);
        const size_t firstHalf = static_cast<size_t>(ends[2] / 8);
        const int earlierPeak = *std::max_element(t.index.begin(), t.index.begin() + firstHalf);
        const int low = indexAt(t, vowels[3]);
        EXPECT_LE(low, earlierPeak - 8) << "low at the start of the second phrase";
        EXPECT_GE(indexAt(t, ends[4] - 8), low + 6) << "risen by the end of its second mora";
    }
}

// Before a pause inside a unit the group's last mora is lowered, whatever its accent.
TEST(PitchModel, LastMoraBeforeAPauseIsLowered) {
    const char* const kCases[] = {"ナラマ／ナラマ。", "ナラマ’／ナラマ。"};
    for (const char* text : kCases) {
        SCOPED_TRACE(text);
        PitchSettings s;
        s.baseFrequency = 121.5;
        TimingList timing;
        const PitchTrack t = track(text, s, &timing);
        const std::vector<double> vowels = vowelStarts(timing);
        const std::vector<double> ends = moraEnds(timing);
        ASSERT_EQ(vowels.size(), 6u);
        EXPECT_LE(indexAt(t, ends[2] - 8), indexAt(t, vowels[2]) - 6) << "falling into the pause";
    }
}

// A phrase not accented on its first mora keeps that mora near the base level to its end and
// rises through its second mora.
TEST(PitchModel, PhraseRisesThroughItsSecondMora) {
    const char* const kCases[] = {"ナラマナ’ラ。", "ナラマナラ。"};
    for (const char* text : kCases) {
        SCOPED_TRACE(text);
        PitchSettings s;
        s.baseFrequency = 121.5;  // index 64
        TimingList timing;
        const PitchTrack t = track(text, s, &timing);
        const std::vector<double> vowels = vowelStarts(timing);
        const std::vector<double> ends = moraEnds(timing);
        ASSERT_EQ(vowels.size(), 5u);
        EXPECT_LE(indexAt(t, ends[0] - 8), 64 + 10) << "low to the end of the first mora";
        EXPECT_LE(indexAt(t, vowels[1]), indexAt(t, (vowels[2] + ends[2]) / 2) - 12)
            << "still well below the third mora as the second mora's vowel starts";
    }
}

}  // namespace
}  // namespace kvx::wave::prosody
