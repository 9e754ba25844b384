// The pitch contour: the base level alone with intonation 0, the limits of the index, and the
// rise of phrase and accent commands above the base.
#include "kvxwave/prosody/pitch_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kvxwave/prosody/element_parser.h"
#include "kvxwave/prosody/pitch_tables.h"
#include "kvxwave/prosody/reading_unit.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave::prosody {
namespace {

PitchTrack track(const char* utf8, PitchSettings settings) {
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
    return out;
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

}  // namespace
}  // namespace kvx::wave::prosody
