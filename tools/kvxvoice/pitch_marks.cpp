/*
 * Estimates an F0 track by normalised autocorrelation and places one pitch mark per glottal period
 * in a voiced stretch. findPitchMarks steps from mark to mark, taking each period from the track
 * through hzAt and snapping to the strongest nearby peak of the polarity that peakPolarity or
 * addPeakHeights chose beforehand. markDeviation then scores the marks' spacing against the same
 * track. hzAt rounds a sample position to the nearest frame, so every track, estimated or loaded,
 * is read on the same time grid.
 */
#include "tools/kvxvoice/pitch_marks.h"

#include <algorithm>
#include <cmath>

namespace kvx::tools::voice {
namespace {

// Bounds the lag search: at 16 kHz, minLag is 32 and maxLag 266 samples.
constexpr double kMinHz = 60;
constexpr double kMaxHz = 500;
// At 16 kHz a frame hop is 160 samples and the correlation window 640.
constexpr double kFrameMs = 10;
constexpr double kWindowMs = 40;
constexpr double kVoicingThreshold = 0.5;
constexpr double kSearch = 0.3;
// A lag counts as the period once its correlation is within 90 % of the best; with a best of 0.95,
// any local maximum from 0.855 up qualifies.
constexpr double kOctaveTolerance = 0.9;
// A period's peak weaker than this share of the previous mark's is no peak: voicing is
// fading, and the mark goes where the period says.
constexpr double kWeakPeak = 0.3;  // a period's peak is looked for within +-30 % of one period

// F0 at a sample position, from the nearest voiced frame when the frame itself is unvoiced.
double hzAt(const F0Track& f0, size_t position, uint32_t rate, double fallback, bool* voiced) {
    *voiced = false;
    // With no track at all, the fallback is returned and *voiced stays false.
    if (f0.empty()) return fallback;
    const double seconds = static_cast<double>(position) / rate;
    // Rounds to the nearest frame: at 16 kHz, position 16080 is 1.005 s, 100.5 frames, hence frame
    // 101.
    const long frame = static_cast<long>(seconds * 1000.0 / f0.periodMs + 0.5);
    const long count = static_cast<long>(f0.hz.size());
    if (frame >= 0 && frame < count && f0.hz[static_cast<size_t>(frame)] > 0) {
        *voiced = true;
        return f0.hz[static_cast<size_t>(frame)];
    }
    // Searches up to 19 frames each way, nearer first and earlier before later; a value found here
    // leaves *voiced false, so callers treat it as borrowed.
    for (long d = 1; d < 20; ++d) {
        for (long f : {frame - d, frame + d}) {
            if (f >= 0 && f < count && f0.hz[static_cast<size_t>(f)] > 0) {
                return f0.hz[static_cast<size_t>(f)];
            }
        }
    }
    return fallback;
}

}  // namespace

F0Track estimateF0(const std::vector<int16_t>& samples, uint32_t rate) {
    F0Track track;
    track.periodMs = kFrameMs;
    const size_t hop = static_cast<size_t>(rate * kFrameMs / 1000);
    const size_t window = static_cast<size_t>(rate * kWindowMs / 1000);
    const size_t minLag = static_cast<size_t>(rate / kMaxHz);
    const size_t maxLag = static_cast<size_t>(rate / kMinHz);
    // A rate under 100 Hz gives hop 0, and the frame loop would never advance.
    if (hop == 0) return track;
    // Frame k is centred at k hops, the grid hzAt and F0Track::at round onto.
    for (size_t centre = 0; centre < samples.size(); centre += hop) {
        const size_t begin = centre >= window / 2 ? centre - window / 2 : 0;
        double best = 0;
        size_t bestLag = 0;
        // Frames whose window plus longest lag would run past the end stay at 0, i.e. unvoiced.
        if (begin + window + maxLag <= samples.size()) {
            // Sized maxLag + 2 so the local-maximum test can read r[lag + 1] at lag = maxLag.
            std::vector<double> r(maxLag + 2, 0.0);
            for (size_t lag = minLag; lag <= maxLag + 1; ++lag) {
                double xy = 0, xx = 0, yy = 0;
                for (size_t i = begin; i < begin + window; ++i) {
                    const double x = samples[i];
                    // At lag maxLag + 1 the last index can reach the end, hence the zero.
                    const double y = i + lag < samples.size() ? samples[i + lag] : 0.0;
                    xy += x * y;
                    xx += x * x;
                    yy += y * y;
                }
                // Dividing by both energies keeps r within -1 to 1 whatever the loudness; a silent
                // window gives 0.
                r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
                best = std::max(best, r[lag]);
            }
            // Multiples of the period correlate about as well as the period itself: the
            // shortest lag that comes close to the best is the period.
            for (size_t lag = minLag + 1; lag <= maxLag; ++lag) {
                // With a 100-sample period, r[100] = 0.92 and a best of 0.95 at lag 200, lag 100
                // passes first and is taken.
                if (r[lag] >= kOctaveTolerance * best && r[lag] >= r[lag - 1] &&
                    r[lag] >= r[lag + 1]) {
                    bestLag = lag;
                    break;
                }
            }
            // The voicing threshold then judges the chosen lag's own correlation, not that of a
            // multiple.
            if (bestLag > 0) best = r[bestLag];
        }
        // At 16 kHz a best lag of 80 gives 200 Hz.
        track.hz.push_back(
            best >= kVoicingThreshold && bestLag > 0 ? static_cast<double>(rate) / bestLag : 0.0);
    }
    return track;
}

void addPeakHeights(const std::vector<int16_t>& samples,
                    const std::vector<std::pair<size_t, size_t>>& stretches, double* up,
                    double* down) {
    for (const auto& [begin, end] : stretches) {
        // Both start at 0, so a stretch lying wholly on one side adds 0 to the other.
        int hi = 0, lo = 0;
        for (size_t i = begin; i < end && i < samples.size(); ++i) {
            hi = std::max<int>(hi, samples[i]);
            lo = std::min<int>(lo, samples[i]);
        }
        *up += hi;
        *down -= lo;
    }
}

int peakPolarity(const std::vector<int16_t>& samples,
                 const std::vector<std::pair<size_t, size_t>>& stretches) {
    double up = 0, down = 0;
    addPeakHeights(samples, stretches, &up, &down);
    // A tie counts as upward.
    return up >= down ? 1 : -1;
}

std::vector<uint32_t> findPitchMarks(const std::vector<int16_t>& samples, uint32_t rate,
                                     size_t begin, size_t end, const F0Track& f0, double fallbackHz,
                                     int polarity) {
    std::vector<uint32_t> marks;
    end = std::min(end, samples.size());
    // fallbackHz must be positive because hzAt may return it as the divisor of the period.
    if (begin >= end || rate == 0 || fallbackHz <= 0) return marks;
    // Flipping by polarity lets "peak" always mean the largest value.
    auto value = [&](size_t i) { return polarity * static_cast<int>(samples[i]); };
    bool voiced = false;
    double period = rate / hzAt(f0, begin, rate, fallbackHz, &voiced);
    // The first mark: the main peak of the first period.
    size_t first = begin;
    const size_t firstEnd = std::min(end, begin + static_cast<size_t>(period));
    for (size_t i = begin; i < firstEnd; ++i) {
        if (value(i) > value(first)) first = i;
    }
    // When begin's frame is unvoiced the peak is discarded: at 16 kHz and 100 Hz the first mark
    // lands 80 samples in.
    if (!voiced) first = begin + static_cast<size_t>(period / 2);
    if (first >= end) first = begin;
    marks.push_back(static_cast<uint32_t>(first));
    for (;;) {
        const size_t last = marks.back();
        period = rate / hzAt(f0, last, rate, fallbackHz, &voiced);
        const double expected = static_cast<double>(last) + period;
        // The default is exactly one period on, kept when unvoiced or when no peak qualifies.
        size_t next = static_cast<size_t>(std::lround(expected));
        if (voiced) {
            // With a period of 160 and last at 1000 the window is 1112 to 1208.
            const size_t lo = static_cast<size_t>(std::max(0.0, expected - kSearch * period));
            const size_t hi = static_cast<size_t>(expected + kSearch * period);
            double best = -1e300;
            size_t found = next;
            // Starts after last so a mark never repeats; it runs to samples.size(), not end, and a
            // peak past end stops the loop below.
            for (size_t i = std::max(lo, last + 1); i <= hi && i < samples.size(); ++i) {
                // Prefer peaks near one period on: a small pull toward the expected place
                // keeps the tracker from jumping to a neighbouring formant peak.
                const double off = (static_cast<double>(i) - expected) / (kSearch * period);
                // The penalty is a quarter of the sample's own size at the window edge and zero at
                // the centre: a 1000 peak at the edge scores 750, losing to 800 at the expected
                // place.
                const double score = value(i) - 0.25 * std::abs(value(i)) * off * off;
                if (score > best) {
                    best = score;
                    found = i;
                }
            }
            // A found peak is used only if positive and at least kWeakPeak of the previous mark's
            // value; otherwise the mark stays one period on.
            if (found < samples.size() && value(found) >= kWeakPeak * value(last) &&
                value(found) > 0) {
                next = found;
            }
        }
        // The only exit: each mark must advance and stay before end, so marks strictly increase
        // within [begin, end).
        if (next >= end || next <= last) break;
        marks.push_back(static_cast<uint32_t>(next));
    }
    return marks;
}

double markDeviation(const std::vector<uint32_t>& marks, uint32_t rate, const F0Track& f0) {
    double sum = 0;
    int count = 0;
    for (size_t i = 1; i < marks.size(); ++i) {
        bool voiced = false;
        // Each gap is judged by the period at its first mark; a zero fallback makes unvoiced
        // places skip.
        const double hz = hzAt(f0, marks[i - 1], rate, 0, &voiced);
        if (!voiced || hz <= 0) continue;
        const double expected = rate / hz;
        // A gap of 150 where 160 is expected adds 0.0625.
        sum += std::abs((marks[i] - marks[i - 1]) - expected) / expected;
        ++count;
    }
    return count > 0 ? sum / count : 0;
}

}  // namespace kvx::tools::voice
