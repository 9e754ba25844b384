#include "kvxwave/signal/fixed_sound.h"

#include <cmath>

#include "kvxwave/signal/fixed_sound_table.h"

namespace kvx::wave::signal {
namespace {

constexpr double kPi = 3.14159265358979323846;

int16_t toSample(double v) {
    const double r = std::round(v);
    return static_cast<int16_t>(r > 32767.0 ? 32767.0 : r < -32768.0 ? -32768.0 : r);
}

// Phase in [0, 1) of frequency f at sample i.
double phaseAt(double f, uint32_t i, uint32_t rate) {
    const double cycles = f * i / rate;
    return cycles - std::floor(cycles);
}

double sine(double f, uint32_t i, uint32_t rate) {
    return std::sin(2.0 * kPi * f * i / rate);
}

double square(double f, uint32_t i, uint32_t rate) {
    const double p = phaseAt(f, i, rate);
    return p < 0.5 ? 1.0 : p > 0.5 ? -1.0 : 0.0;
}

// A triangle in phase with the sine: 0 at the period's start, peak at a quarter.
double triangle(double f, uint32_t i, uint32_t rate) {
    const double p = phaseAt(f, i, rate);
    if (p < 0.25) return 4.0 * p;
    if (p < 0.75) return 2.0 - 4.0 * p;
    return 4.0 * p - 4.0;
}

// The chime: two notes, each with a falling envelope, the second starting where the last ninth
// of their combined length begins, so that they overlap by that ninth and are summed.
void makeChime(double amplitude, uint32_t rate, std::vector<int16_t>* samples) {
    const uint32_t first = fixedSoundSamples(kChimeFirstMs, rate);
    const uint32_t second = fixedSoundSamples(kChimeSecondMs, rate);
    const uint32_t overlap = (first + second) / 9;
    const uint32_t start = first > overlap ? first - overlap : 0;
    const uint32_t total = start + second > first ? start + second : first;
    std::vector<double> mix(total, 0.0);
    for (uint32_t i = 0; i < first; ++i) {
        const double envelope = std::exp(-3.0 * i / first);
        mix[i] += amplitude * 16384.0 * envelope * sine(kChimeFirstHz, i, rate);
    }
    for (uint32_t i = 0; i < second; ++i) {
        const double envelope = std::exp(-3.0 * i / second);
        mix[start + i] += amplitude * 16384.0 * envelope * sine(kChimeSecondHz, i, rate);
    }
    samples->resize(total);
    for (uint32_t i = 0; i < total; ++i) (*samples)[i] = toSample(mix[i]);
}

}  // namespace

uint32_t fixedSoundSamples(double ms, uint32_t sampleRate) {
    uint64_t bytes = static_cast<uint64_t>(ms * sampleRate * 2.0 / 1000.0);
    bytes += bytes & 1u;
    return static_cast<uint32_t>(bytes / 2);
}

bool makeFixedSound(int number, int volume, uint32_t sampleRate, std::vector<int16_t>* samples) {
    samples->clear();
    if (number < 0 || number >= kFixedSoundCount || sampleRate == 0) return false;
    const int level = volume < 0 ? 0 : volume > 9 ? 9 : volume;
    const double amplitude = level / 9.0 * 0.4;
    if (number == 64) {
        makeChime(amplitude, sampleRate, samples);
        return true;
    }
    const double ms = (number % 2 == 0 && number < 48) ? 100.0 : 400.0;
    const uint32_t count = fixedSoundSamples(ms, sampleRate);
    samples->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        double v = 0.0;
        if (number < 16) {
            v = amplitude * 16384.0 * sine(kToneFrequency[number / 2], i, sampleRate);
        } else if (number < 32) {
            v = amplitude * 8192.0 * square(kToneFrequency[(number - 16) / 2], i, sampleRate);
        } else if (number < 48) {
            v = amplitude * 16384.0 * triangle(kToneFrequency[(number - 32) / 2], i, sampleRate);
        } else {
            const DtmfKey& key = kDtmfKeys[number - 48];
            v = amplitude * 16384.0 *
                (sine(key.high, i, sampleRate) + sine(key.low, i, sampleRate)) / 2.0;
        }
        (*samples)[i] = toSample(v);
    }
    return true;
}

}  // namespace kvx::wave::signal
