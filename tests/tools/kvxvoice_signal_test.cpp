// Resampling keeps the pass band and removes what the new rate cannot hold; pitch marks land
// one per period on the main peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/tools/kvxvoice_test_support.h"
#include "tools/kvxvoice/pitch_marks.h"
#include "tools/kvxvoice/resampler.h"

namespace kvx::tools::voice {
namespace {

// Root mean square of s with the first and last `skip` samples left out, so only the middle of a
// signal is measured; s must hold more than 2 * skip samples.
double rms(const std::vector<int16_t>& s, size_t skip) {
    double sum = 0;
    for (size_t i = skip; i + skip < s.size(); ++i) sum += double{1.0 * s[i]} * s[i];
    return std::sqrt(sum / static_cast<double>(s.size() - 2 * skip));
}

TEST(Resampler, KeepsThePassBandAndRemovesAliases) {
    struct Case {
        uint32_t from, to;
        double hz;
        bool passes;
    };
    // A tone passes when it lies below half the target rate: at 16000 Hz that is 8000 Hz, so 6000
    // Hz stays while 9500, 10000 and 20000 Hz must go.
    const Case kCases[] = {
        {48000, 16000, 1000, true},   {48000, 16000, 6000, true}, {48000, 16000, 10000, false},
        {48000, 16000, 20000, false}, {22050, 16000, 3000, true}, {22050, 16000, 9500, false},
        {16000, 48000, 2000, true},
    };
    for (const Case& c : kCases) {
        // Half a second of a sine of amplitude 10000 at the source rate, e.g. 24000 samples at
        // 48000 Hz.
        std::vector<double> in(c.from / 2);
        for (size_t i = 0; i < in.size(); ++i) {
            in[i] = 10000 * std::sin(2 * 3.14159265358979 * c.hz * i / c.from);
        }
        const std::vector<int16_t> out = resample(in, c.from, c.to);
        // The output length is the input length scaled by to/from and rounded up: 24000 samples at
        // 48000 Hz become 8000 at 16000 Hz.
        EXPECT_EQ(out.size(), (in.size() * c.to + c.from - 1) / c.from);
        // Dividing by 10000 / sqrt(2), about 7071, the RMS of the input sine, makes a kept tone
        // read near 1; a tenth of the output is skipped at each end.
        const double level = rms(out, out.size() / 10) / (10000 / std::sqrt(2.0));
        if (c.passes) {
            EXPECT_NEAR(level, 1.0, 0.03) << c.from << "->" << c.to << " " << c.hz;
        } else {
            EXPECT_LT(level, 0.001) << c.from << "->" << c.to << " " << c.hz;  // below -60 dB
        }
    }
    const std::vector<int16_t> same = {1, 2, 3};
    EXPECT_EQ(resample(same, 16000, 16000), same);
}

TEST(PitchMarks, OnePerPeriodOnTheMainPeak) {
    struct Case {
        double hz;
        int polarity;
        bool giveF0;
    };
    const Case kCases[] = {{200, 1, true}, {200, -1, true}, {125, 1, false}, {310, -1, false}};
    for (const Case& c : kCases) {
        std::vector<int16_t> s(8000, 0);
        testing::addPulses(&s, 1000, 7000, c.hz, c.polarity);
        F0Track f0;
        if (c.giveF0) {
            // 100 frames of 5 ms cover the 500 ms that 8000 samples last at 16000 Hz.
            f0.periodMs = 5;
            f0.hz.assign(100, c.hz);
        } else {
            f0 = estimateF0(s, testing::kRate);
        }
        EXPECT_EQ(peakPolarity(s, {{1000, 7000}}), c.polarity);
        const auto marks = findPitchMarks(s, testing::kRate, 1000, 7000, f0, 100, c.polarity);
        // Period in samples: 16000 / 200 = 80, so the 6000 samples from 1000 to 7000 hold about 75
        // marks; at 310 Hz the period is about 51.6, so spacings differ by a sample.
        const double period = testing::kRate / c.hz;
        EXPECT_NEAR(static_cast<double>(marks.size()), 6000 / period, 1.5) << c.hz;
        for (size_t i = 1; i < marks.size(); ++i) {
            EXPECT_NEAR(marks[i] - marks[i - 1], period, 1.5) << c.hz << " mark " << i;
        }
        for (uint32_t m : marks) {
            EXPECT_GE(m, 1000u);
            EXPECT_LT(m, 7000u);
        }
        EXPECT_LT(markDeviation(marks, testing::kRate, f0), 0.02);
    }
}

TEST(PitchMarks, TrackerFindsVoicingAndItsAbsence) {
    std::vector<int16_t> s(16000, 0);
    testing::addPulses(&s, 0, 8000, 180);
    testing::addNoise(&s, 8000, 16000);
    const F0Track f0 = estimateF0(s, testing::kRate);
    ASSERT_EQ(f0.hz.size(), 100u);  // 10 ms frames
    // One second at 16000 Hz: pulses fill the first half and noise the second, so 0.25 lies in
    // voicing and 0.75 reads 0 for no voicing.
    EXPECT_NEAR(f0.at(0.25), 180, 3);
    EXPECT_EQ(f0.at(0.75), 0);
}

}  // namespace
}  // namespace kvx::tools::voice
