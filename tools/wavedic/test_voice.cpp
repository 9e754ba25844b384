#include "tools/wavedic/test_voice.h"

#include <cmath>
#include <vector>

namespace kvx::tools::wavedic {
namespace {

constexpr double kPi = 3.14159265358979323846;

bool isSilence(int c) {
    return c == 0 || c == 9 || c == 40;
}
bool isUnvoiced(int c) {
    return c == 6 || c == 7 || (c >= 28 && c <= 39);
}

// The recording of one phoneme class: appends its samples and returns its segment list.
UnitSegments recordClass(int c, const TestVoiceOptions& o, std::vector<int16_t>* samples,
                         uint16_t* level) {
    const uint32_t rate = o.sampleRate;
    UnitSegments list;
    if (isSilence(c)) {
        list.push_back({SegmentWord::kSilence, rate / 20, 0, {}});  // 50 ms
        *level = 0;
        return list;
    }
    const size_t start = samples->size();
    if (isUnvoiced(c)) {
        // Noise tiled by 5 ms segments, 60 ms in all.
        const uint32_t segment = rate / 200;
        const uint32_t count = 12;
        uint32_t seed = 977u * static_cast<uint32_t>(c) + 1;
        for (uint32_t n = 0; n < segment * count; ++n) {
            seed = seed * 1103515245u + 12345u;
            samples->push_back(
                static_cast<int16_t>(static_cast<int32_t>((seed >> 16) % 2001) - 1000));
        }
        for (uint32_t k = 0; k < count; ++k) {
            list.push_back({SegmentWord::kUnvoiced,
                            static_cast<uint32_t>(start) + k * segment + segment / 2,
                            static_cast<int16_t>(segment),
                            {}});
        }
    } else {
        // Voiced: one more period than the run plays, so every segment has both sides.
        const uint32_t period = static_cast<uint32_t>(std::lround(rate / o.recordedF0));
        const int periods = c >= 1 && c <= 8 ? 12 : 6;
        const double resonance = 350.0 + 45.0 * c;
        const double amplitude = c >= 1 && c <= 8 ? 9000.0 : 5000.0;
        for (int p = 0; p <= periods; ++p) {
            for (uint32_t n = 0; n < period; ++n) {
                const double decay = std::exp(-5.0 * n / period);
                const double wave = std::sin(2.0 * kPi * resonance * n / rate) +
                                    0.5 * std::sin(2.0 * kPi * 2.3 * resonance * n / rate);
                samples->push_back(static_cast<int16_t>(std::lround(amplitude * decay * wave)));
            }
        }
        SegmentWord run{SegmentWord::kVoicedRun, static_cast<uint32_t>(start) + period, 0, {}};
        run.periods.assign(static_cast<size_t>(periods) + 1, static_cast<uint16_t>(period));
        list.push_back(run);
    }
    double energy = 0;
    for (size_t i = start; i < samples->size(); ++i)
        energy += double((*samples)[i]) * (*samples)[i];
    *level = static_cast<uint16_t>(std::lround(std::sqrt(energy / (samples->size() - start))));
    return list;
}

}  // namespace

WaveVoice makeTestVoice(const TestVoiceOptions& o) {
    WaveVoice voice;
    voice.voiceFlag = 1;
    voice.voiceVariant = o.voiceVariant;
    voice.sampleRate = o.sampleRate;
    voice.sampleCoding = o.sampleCoding;
    for (int level = 1; level <= 5; ++level) {
        const double f = o.levelThreeF0 * std::pow(2.0, (level - 3) / 4.0);
        voice.pitchLevels[static_cast<size_t>(level - 1)] =
            static_cast<uint16_t>(std::lround(f * 64));
    }
    if (o.sampleCoding == 3) voice.deemphasis = 0;  // stored as is: no de-emphasis

    std::vector<uint16_t> levels(kTestVoiceClasses);
    for (int c = 0; c < kTestVoiceClasses; ++c) {
        voice.units.push_back(recordClass(c, o, &voice.samples, &levels[static_cast<size_t>(c)]));
    }

    // One recording per pair: every left class 0..9 before every class, every consonant before
    // every vowel class. Each pair is its own candidate group.
    auto entry = [](int c) {
        return UnitIndexEntry{static_cast<uint32_t>(c), static_cast<uint8_t>(c)};
    };
    voice.tables.tableA.assign(10, {});
    voice.tables.tableB.assign(30, {});
    auto addRecording = [&](std::vector<int> classes) -> uint32_t {
        std::vector<UnitIndexEntry> record;
        std::vector<uint16_t> values;
        for (int c : classes) {
            record.push_back(entry(c));
            values.push_back(levels[static_cast<size_t>(c)]);
        }
        voice.unitIndex.push_back(record);
        voice.valueLists.push_back(values);
        return static_cast<uint32_t>(voice.unitIndex.size() - 1);
    };
    auto addGroup = [&](uint32_t record, uint8_t entryNumber) -> uint16_t {
        voice.tables.tableD.push_back(static_cast<uint16_t>(record));
        voice.tables.tableE.push_back(entryNumber);
        voice.tables.tableC.push_back(static_cast<uint32_t>(voice.tables.tableD.size()));
        return static_cast<uint16_t>(voice.tables.tableC.size() - 1);
    };
    for (int left = 0; left < 10; ++left) {
        for (int right = 0; right < kTestVoiceClasses; ++right) {
            voice.tables.tableA[static_cast<size_t>(left)][static_cast<size_t>(right)] =
                addGroup(addRecording({left, right}), 0);
        }
    }
    for (int consonant = 10; consonant < 40; ++consonant) {
        for (int v = 1; v <= 7; ++v) {
            voice.tables.tableB[static_cast<size_t>(consonant - 10)][static_cast<size_t>(v - 1)] =
                addGroup(addRecording({consonant, v}), 0);
        }
    }
    return voice;
}

}  // namespace kvx::tools::wavedic
