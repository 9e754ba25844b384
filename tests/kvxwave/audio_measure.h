// Measurements of synthesised audio for the tests: a simple autocorrelation pitch tracker,
// RMS levels and the spans of sound and silence.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kvx::wave::testing {

// The fundamental frequency of every 20 ms hop (25 ms frames), 0 where the frame is quiet or
// not periodic: the lag between 2.5 and 12.5 ms (400 to 80 Hz) whose normalised
// autocorrelation is highest, taken when it is above 0.6.
inline std::vector<double> trackF0(const std::vector<int16_t>& s, uint32_t rate) {
    std::vector<double> f0;
    const size_t frame = rate * 25 / 1000, hop = rate / 50;
    const size_t minLag = rate / 400, maxLag = rate * 125 / 10000;
    double peak = 0;
    for (int16_t x : s) peak = std::max(peak, std::fabs(double(x)));
    for (size_t start = 0; start + frame + maxLag <= s.size(); start += hop) {
        double energy = 0;
        for (size_t i = 0; i < frame; ++i) energy += double(s[start + i]) * s[start + i];
        const double rms = std::sqrt(energy / frame);
        if (rms < peak * 0.05) {
            f0.push_back(0);
            continue;
        }
        double best = 0;
        size_t bestLag = 0;
        for (size_t lag = minLag; lag <= maxLag; ++lag) {
            double xy = 0, yy = 0;
            for (size_t i = 0; i < frame; ++i) {
                xy += double(s[start + i]) * s[start + i + lag];
                yy += double(s[start + i + lag]) * s[start + i + lag];
            }
            const double r = xy / std::sqrt(energy * yy + 1e-9);
            if (r > best) {
                best = r;
                bestLag = lag;
            }
        }
        f0.push_back(best > 0.6 ? double(rate) / bestLag : 0.0);
    }
    return f0;
}

inline std::vector<double> voiced(const std::vector<double>& f0) {
    std::vector<double> v;
    for (double f : f0) {
        if (f > 0) v.push_back(f);
    }
    return v;
}

inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * (v.size() - 1))];
}

inline double rmsDb(const std::vector<int16_t>& s) {
    double energy = 0;
    for (int16_t x : s) energy += double(x) * x;
    return 10.0 * std::log10(energy / std::max<size_t>(s.size(), 1) + 1e-9);
}

// Which 5 ms blocks sound (RMS above 2 % of the loudest block).
inline std::vector<bool> soundingBlocks(const std::vector<int16_t>& s, uint32_t rate) {
    const size_t block = rate / 200;
    std::vector<double> rms;
    for (size_t at = 0; at + block <= s.size(); at += block) {
        double e = 0;
        for (size_t i = 0; i < block; ++i) e += double(s[at + i]) * s[at + i];
        rms.push_back(std::sqrt(e / block));
    }
    const double loudest = rms.empty() ? 0 : *std::max_element(rms.begin(), rms.end());
    std::vector<bool> on;
    for (double r : rms) on.push_back(r > loudest * 0.02);
    return on;
}

// Milliseconds from the first to the last sounding block.
inline double soundingSpanMs(const std::vector<int16_t>& s, uint32_t rate) {
    const std::vector<bool> on = soundingBlocks(s, rate);
    const auto first = std::find(on.begin(), on.end(), true);
    const auto last = std::find(on.rbegin(), on.rend(), true);
    if (first == on.end()) return 0;
    return 5.0 * double((on.rend() - last) - (first - on.begin()));
}

// Lengths in ms of the silent gaps between sounding stretches (not the leading or trailing
// silence).
inline std::vector<double> silentGapsMs(const std::vector<int16_t>& s, uint32_t rate) {
    const std::vector<bool> on = soundingBlocks(s, rate);
    std::vector<double> gaps;
    bool seen = false;
    size_t run = 0;
    for (bool b : on) {
        if (b) {
            if (seen && run > 0) gaps.push_back(5.0 * run);
            seen = true;
            run = 0;
        } else if (seen) {
            ++run;
        }
    }
    return gaps;
}

}  // namespace kvx::wave::testing
