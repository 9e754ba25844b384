// Small synthetic recordings for the voice builder's tests: pulse trains standing in for
// voiced speech, noise for unvoiced consonants, zeros for silence.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvxvoice/phoneme_classes.h"
#include "tools/kvxvoice/recording.h"

namespace kvx::tools::voice::testing {

constexpr uint32_t kRate = 16000;

// A decaying 700 Hz resonance started at every period: its main peak lies a few samples after
// the period's start and points the way polarity says.
inline void addPulses(std::vector<int16_t>* samples, size_t begin, size_t end, double hz,
                      int polarity = 1) {
    const double period = kRate / hz;
    for (double at = static_cast<double>(begin); at < static_cast<double>(end); at += period) {
        for (size_t n = 0; n < static_cast<size_t>(period); ++n) {
            const size_t i = static_cast<size_t>(at) + n;
            if (i >= end) break;
            const double v = 9000.0 * std::exp(-5.0 * n / period) *
                             std::sin(2 * 3.14159265358979 * 700.0 * n / kRate);
            (*samples)[i] = static_cast<int16_t>(polarity * v);
        }
    }
}

inline void addNoise(std::vector<int16_t>* samples, size_t begin, size_t end) {
    uint32_t seed = 99;
    for (size_t i = begin; i < end; ++i) {
        seed = seed * 1103515245u + 12345u;
        (*samples)[i] = static_cast<int16_t>(static_cast<int32_t>((seed >> 16) % 2001) - 1000);
    }
}

// "sil k a N a sil" spoken at 200 Hz: 100 ms silence, 60 ms k, 140 ms a, 80 ms N, 120 ms a,
// 100 ms silence; with its F0 track when withF0.
inline Recording kaNaRecording(bool withF0 = true, double hz = 200) {
    Recording r;
    r.id = "t1";
    r.text = "カンア。";
    r.sampleRate = kRate;
    r.samples.assign(kRate * 600 / 1000, 0);
    const int ms[] = {0, 100, 160, 300, 380, 500, 600};
    const char* names[] = {"sil", "k", "a", "N", "a", "sil"};
    for (int i = 0; i < 6; ++i) {
        Phone p;
        p.name = names[i];
        p.cls = classOfPhoneme(p.name);
        p.start = int64_t{ms[i]} * 10000;
        p.end = int64_t{ms[i + 1]} * 10000;
        r.phones.push_back(p);
    }
    addNoise(&r.samples, kRate * 100 / 1000, kRate * 160 / 1000);
    addPulses(&r.samples, kRate * 160 / 1000, kRate * 500 / 1000, hz);
    if (withF0) {
        r.f0.periodMs = 5;
        for (int f = 0; f < 120; ++f) r.f0.hz.push_back(f >= 32 && f < 100 ? hz : 0.0);
    }
    return r;
}

}  // namespace kvx::tools::voice::testing
