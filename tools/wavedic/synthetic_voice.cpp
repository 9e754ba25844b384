#include "tools/wavedic/synthetic_voice.h"

#include <cmath>

namespace kvx::tools::wavedic {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kVoicedPeriods = 8;
constexpr uint32_t kLeadingSilence = 80;
constexpr uint32_t kNoiseSamples = 400;
constexpr uint32_t kNoiseSegment = 100;
constexpr int16_t kClickLength = 64;
constexpr double kDeemphasis = 0.9;

}  // namespace

WaveVoice makeSyntheticVoice(const SyntheticVoiceOptions& options) {
    WaveVoice voice;
    voice.voiceFlag = options.voiceFlag;
    voice.voiceVariant = options.voiceVariant;
    voice.sampleRate = options.sampleRate;
    voice.sampleCoding = options.sampleCoding;
    for (int level = 0; level < 5; ++level) {
        voice.pitchLevels[level] = static_cast<uint16_t>((100 + 20 * level) * 64);
    }
    if (options.sampleCoding == 3) voice.deemphasis = static_cast<uint16_t>(kDeemphasis * 65536);

    // Unit 0: a voiced run at 125 Hz, each period a decaying resonance started by a pulse.
    const uint32_t period = options.sampleRate / 125;
    UnitSegments voiced;
    voiced.push_back({SegmentWord::kSilence, kLeadingSilence, 0, {}});
    // A run's position is its first pitch mark, one period in: segment i spans periods i and
    // i + 1.
    SegmentWord run{
        SegmentWord::kVoicedRun, static_cast<uint32_t>(voice.samples.size()) + period, 0, {}};
    for (int p = 0; p < kVoicedPeriods; ++p) {
        run.periods.push_back(static_cast<uint16_t>(period));
        for (uint32_t n = 0; n < period; ++n) {
            const double decay = std::exp(-4.0 * n / period);
            const double tone = std::sin(2.0 * kPi * 700.0 * n / options.sampleRate);
            voice.samples.push_back(static_cast<int16_t>(std::lround(12000.0 * decay * tone)));
        }
    }
    voiced.push_back(run);

    // Unit 1: unvoiced noise cut into equal segments.
    UnitSegments unvoiced;
    uint32_t seed = 12345;
    const uint32_t noiseStart = static_cast<uint32_t>(voice.samples.size());
    for (uint32_t n = 0; n < kNoiseSamples; ++n) {
        seed = seed * 1103515245u + 12345u;
        voice.samples.push_back(
            static_cast<int16_t>(static_cast<int32_t>((seed >> 16) % 4001) - 2000));
    }
    for (uint32_t at = 0; at < kNoiseSamples; at += kNoiseSegment) {
        unvoiced.push_back({SegmentWord::kUnvoiced,
                            noiseStart + at + kNoiseSegment / 2,
                            static_cast<int16_t>(kNoiseSegment),
                            {}});
    }

    // Unit 2: one click.
    const uint32_t clickStart = static_cast<uint32_t>(voice.samples.size());
    for (int n = 0; n < kClickLength; ++n) {
        voice.samples.push_back(static_cast<int16_t>(n == kClickLength / 2 ? 20000 : 0));
    }
    UnitSegments click{{SegmentWord::kPulse, clickStart + kClickLength / 2, kClickLength, {}}};

    voice.units = {voiced, unvoiced, click};
    voice.unitIndex = {{{0, 1}}, {{1, 12}, {2, 13}}};
    voice.valueLists = {{2470, 2400, 2300, 2200, 2100, 2000, 1900}, {600, 650, 700, 750}};

    // Selection tables: every vowel context names group 0 (the voiced unit), every consonant
    // context group 1 (the noise and the click).
    voice.tables.tableA.assign(10, {});
    voice.tables.tableB.assign(30, {});
    for (auto& row : voice.tables.tableB) row.fill(1);
    voice.tables.tableC = {1, 3};
    voice.tables.tableD = {0, 1, 1};
    voice.tables.tableE = {0, 0, 1};

    if (options.sampleCoding == 3) {
        // Stored pre-emphasised: the engine's de-emphasis y = x + c * y[-1] restores them.
        const int32_t c = voice.deemphasis;
        int32_t previous = 0;
        for (int16_t& s : voice.samples) {
            const int32_t original = s;
            int32_t emphasised = original - ((c * previous) >> 16);
            if (emphasised > 32767) emphasised = 32767;
            if (emphasised < -32768) emphasised = -32768;
            previous = original;
            s = static_cast<int16_t>(emphasised);
        }
    }
    return voice;
}

}  // namespace kvx::tools::wavedic
