// Fixed sounds through the whole interface, checked against tones computed here, and the
// three output encodings: PCM as is, mu-law decoded by sox, IMA ADPCM decoded by a reference
// decoder written from the public algorithm. Also the time stretch of the mode-1 speed ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kvxwave/kvxwave.h"
#include "kvxwave/signal/ima_adpcm.h"
#include "kvxwave/signal/time_stretch.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave {
namespace {

using testing::generateAll;
using testing::Handle;
using testing::pcmSamples;
using testing::sjis;
using testing::VoiceFile;
using tools::wavedic::SyntheticVoiceOptions;

constexpr double kPi = 3.14159265358979323846;

// The audio of "＃nn" at the given rate, volume and output format.
std::vector<uint8_t> fixedSound(int number, uint32_t rate, int volume, int format = 0,
                                int speedStep = 0) {
    SyntheticVoiceOptions options;
    options.sampleRate = rate;
    VoiceFile voice(options, "fixed");
    Handle handle(voice.path());
    EXPECT_EQ(handle.status(), 0);
    EXPECT_EQ(SYT2_setProperty(handle.get(), SYT2PROP_VOLUME, volume), 0);
    EXPECT_EQ(SYT2_setProperty(handle.get(), SYT2PROP_OUTPUTFORMAT, format), 0);
    if (speedStep != 0) {
        EXPECT_EQ(SYT2_setProperty(handle.get(), SYT2PROP_PARAMMODE, 1), 0);
        EXPECT_EQ(SYT2_setProperty(handle.get(), SYT2PROP_SPEED, speedStep), 0);
    }
    char text[16];
    std::snprintf(text, sizeof text, "#%02d", number);
    EXPECT_EQ(SYT2_prepareA(handle.get(), text, 0, 0, nullptr), 0);
    int32_t last = -99;
    std::vector<uint8_t> audio = generateAll(handle.get(), 777, &last);
    EXPECT_EQ(last, 0);
    return audio;
}

TEST(FixedSound, MatchesTonesComputedIndependently) {
    struct Case {
        const char* name;
        int number;
        uint32_t rate;
        int volume;
        double ms;
        double high;  // Hz; a sine, or the mean of two sines when low is set
        double low;
    };
    const Case kCases[] = {
        {"0: 440 Hz, 100 ms", 0, 16000, 9, 100, 440, 0},
        {"1: 440 Hz, 400 ms", 1, 16000, 9, 400, 440, 0},
        {"14: 880 Hz, 100 ms", 14, 8000, 5, 100, 880, 0},
        {"11: 740 Hz at 11025 Hz", 11, 11025, 7, 400, 740, 0},
        {"49: DTMF 1", 49, 16000, 9, 400, 1209, 697},
        {"59: DTMF #", 59, 22050, 9, 400, 1477, 941},
        {"63: DTMF D", 63, 44100, 3, 400, 1633, 941},
        {"48: DTMF 0", 48, 16000, 9, 400, 1336, 941},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> s = pcmSamples(fixedSound(c.number, c.rate, c.volume));
        uint64_t bytes = static_cast<uint64_t>(c.ms * c.rate * 2 / 1000);
        bytes += bytes & 1;
        ASSERT_EQ(s.size(), bytes / 2);
        const double a = c.volume / 9.0 * 0.4 * 16384.0;
        double worst = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = static_cast<double>(i) / c.rate;
            double expected = a * std::sin(2 * kPi * c.high * t);
            if (c.low != 0) expected = (expected + a * std::sin(2 * kPi * c.low * t)) / 2;
            worst = std::max(worst, std::fabs(s[i] - expected));
        }
        EXPECT_LE(worst, 1.0);
    }
}

TEST(FixedSound, SquareTriangleSilenceAndChime) {
    // Square 17 (440 Hz): +A x 8192 in the first half period, -A x 8192 in the second.
    const std::vector<int16_t> square = pcmSamples(fixedSound(17, 8000, 9));
    ASSERT_EQ(square.size(), 3200u);
    const int16_t a = static_cast<int16_t>(std::lround(0.4 * 8192));
    EXPECT_EQ(square[1], a);
    EXPECT_EQ(square[10], -a);  // 10/8000 s is 0.55 of a period
    for (int16_t v : square) ASSERT_TRUE(v == a || v == -a || v == 0) << v;
    // Triangle 32 (440 Hz, 100 ms): peak A x 16384, rising from 0.
    const std::vector<int16_t> triangle = pcmSamples(fixedSound(32, 16000, 9));
    ASSERT_EQ(triangle.size(), 1600u);
    int peak = 0;
    for (int16_t v : triangle) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_NEAR(peak, 0.4 * 16384, 0.4 * 16384 * 0.02);
    EXPECT_EQ(triangle[0], 0);
    EXPECT_GT(triangle[1], 0);
    // Volume 0 is silence of the full length.
    for (int number : {1, 20, 40, 55, 64}) {
        const std::vector<int16_t> quiet = pcmSamples(fixedSound(number, 16000, 0));
        ASSERT_FALSE(quiet.empty()) << number;
        for (int16_t v : quiet) ASSERT_EQ(v, 0) << number;
    }
    // The chime: 393 ms and 506 ms overlapping by a ninth of their sum.
    const std::vector<int16_t> chime = pcmSamples(fixedSound(64, 16000, 9));
    const size_t first = 6288, second = 8096;
    EXPECT_EQ(chime.size(), first + second - (first + second) / 9);
}

TEST(FixedSound, ModeOneSpeedRatioStretchesTheSound) {
    struct Case {
        int step;
        double ratio;
    };
    for (const Case c : {Case{-10, 4.0 / (7.0 / 3.0)}, Case{10, 14.0 / 21.0}, Case{0, 1.0}}) {
        SCOPED_TRACE(c.step);
        const std::vector<int16_t> s = pcmSamples(fixedSound(1, 16000, 9, 0, c.step));
        EXPECT_EQ(s.size(), static_cast<size_t>(std::trunc(c.ratio * 6400)));
    }
}

TEST(TimeStretch, KeepsThePitchAndGivesTheAskedLength) {
    std::vector<int16_t> tone(16000);
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<int16_t>(8000 * std::sin(2 * kPi * 200.0 * i / 16000));
    }
    for (double ratio : {0.5, 0.667, 1.3, 1.714, 2.0}) {
        SCOPED_TRACE(ratio);
        std::vector<int16_t> out;
        ASSERT_TRUE(signal::timeStretch(tone, ratio, 16000, &out));
        ASSERT_EQ(out.size(), static_cast<size_t>(std::trunc(ratio * tone.size())));
        // Rising zero crossings over the whole output: the pitch (200 Hz) is kept, so their
        // number grows with the length.
        int crossings = 0;
        for (size_t i = 1; i < out.size(); ++i) crossings += out[i - 1] < 0 && out[i] >= 0;
        EXPECT_NEAR(crossings, 200 * ratio, 200 * ratio * 0.05);
    }
    std::vector<int16_t> shortBuffer(100, 1), out;
    EXPECT_FALSE(signal::timeStretch(shortBuffer, 1.5, 16000, &out));
    EXPECT_EQ(out, shortBuffer) << "a buffer shorter than a frame is kept, not lost";
}

// Decodes mu-law bytes with sox; empty when sox is missing.
std::vector<int16_t> soxDecodeMuLaw(const std::vector<uint8_t>& bytes, uint32_t rate) {
    const std::string in = "/tmp/kvx-syt-" + std::to_string(getpid()) + ".ul";
    const std::string out = in + ".raw";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string command = "sox -t ul -r " + std::to_string(rate) + " -c 1 " + in +
                                " -t s16 -e signed-integer -L " + out + " 2>/dev/null";
    std::vector<int16_t> samples;
    if (std::system(command.c_str()) == 0) {
        std::ifstream raw(out, std::ios::binary);
        std::vector<char> data((std::istreambuf_iterator<char>(raw)), {});
        std::vector<uint8_t> u(data.begin(), data.end());
        samples = pcmSamples(u);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return samples;
}

TEST(OutputEncoding, MuLawDecodesBackWithinItsQuantisation) {
    if (std::system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox not installed";
    for (int number : {1, 59}) {
        SCOPED_TRACE(number);
        const std::vector<int16_t> pcm = pcmSamples(fixedSound(number, 8000, 9, 0));
        const std::vector<uint8_t> mu = fixedSound(number, 8000, 9, 1);
        ASSERT_EQ(mu.size(), pcm.size());
        const std::vector<int16_t> decoded = soxDecodeMuLaw(mu, 8000);
        ASSERT_EQ(decoded.size(), pcm.size());
        for (size_t i = 0; i < pcm.size(); ++i) {
            const int x = pcm[i];
            ASSERT_LE(std::abs(decoded[i] - x), (std::abs(x) >> 4) + 16) << i << " of " << x;
        }
    }
}

// The public IMA ADPCM decoder: step table, index table, difference rebuilt bit by bit.
class ReferenceImaDecoder {
  public:
    int16_t decode(uint8_t code) {
        static const int kSteps[89] = {
            7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,
            23,    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,
            73,    80,    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,
            230,   253,   279,   307,   337,   371,   408,   449,   494,   544,   598,   658,
            724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
            2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,
            7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350,
            22385, 24623, 27086, 29794, 32767};
        static const int kIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        const int step = kSteps[index_];
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor_ += (code & 8) ? -diff : diff;
        predictor_ = std::min(32767, std::max(-32768, predictor_));
        index_ = std::min(88, std::max(0, index_ + kIndex[code & 7]));
        return static_cast<int16_t>(predictor_);
    }

  private:
    int predictor_ = 0;
    int index_ = 0;
};

TEST(OutputEncoding, ImaAdpcmFollowsTheReferenceDecoder) {
    struct Case {
        int number;
        uint32_t rate;
        size_t bytes;  // two samples per byte; an odd last sample is dropped
    };
    for (const Case c : {Case{1, 16000, 3200}, Case{0, 11025, 551}, Case{61, 8000, 1600}}) {
        SCOPED_TRACE(c.number);
        const std::vector<int16_t> pcm = pcmSamples(fixedSound(c.number, c.rate, 9, 0));
        const std::vector<uint8_t> adpcm = fixedSound(c.number, c.rate, 9, 2);
        ASSERT_EQ(adpcm.size(), c.bytes);
        ReferenceImaDecoder decoder;
        double error = 0, power = 0;
        for (size_t i = 0; i < adpcm.size(); ++i) {
            const int16_t a = decoder.decode(adpcm[i] >> 4);  // earlier sample: high nibble
            const int16_t b = decoder.decode(adpcm[i] & 0x0F);
            error += std::pow(a - pcm[2 * i], 2) + std::pow(b - pcm[2 * i + 1], 2);
            power += std::pow(pcm[2 * i], 2) + std::pow(pcm[2 * i + 1], 2);
        }
        EXPECT_LT(error / power, 0.03) << "signal to noise below 15 dB";
    }
    // Sample for sample, the encoder's predictor is what the reference decoder rebuilds.
    signal::ImaAdpcmEncoder encoder;
    ReferenceImaDecoder decoder;
    for (int i = 0; i < 5000; ++i) {
        const int16_t x = static_cast<int16_t>(30000 * std::sin(i * 0.37) * std::cos(i * 0.011));
        const uint8_t code = encoder.encodeSample(x);
        ASSERT_EQ(decoder.decode(code), encoder.predictor()) << i;
    }
}

}  // namespace
}  // namespace kvx::wave
