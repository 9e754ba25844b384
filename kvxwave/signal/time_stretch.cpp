#include "kvxwave/signal/time_stretch.h"

#include <algorithm>
#include <cmath>

namespace kvx::wave::signal {
namespace {

constexpr size_t kFadeLength = 16;

}  // namespace

bool timeStretch(const std::vector<int16_t>& samples, double ratio, uint32_t sampleRate,
                 std::vector<int16_t>* out) {
    const size_t frame = static_cast<size_t>(uint64_t{sampleRate} * 350 / 16000);
    const size_t overlap = static_cast<size_t>(uint64_t{sampleRate} * 50 / 16000);
    const size_t n = samples.size();
    if (!(ratio > 0.0) || frame == 0 || overlap == 0 || n < frame) {
        *out = samples;
        return false;
    }
    const size_t hop = static_cast<size_t>(std::trunc(ratio * frame + 0.5));
    // Each frame copies enough input to cover the next frame's position at any lag, plus the
    // samples the lag search compares.
    const size_t piece = hop + 2 * overlap + overlap + kFadeLength;
    std::vector<int16_t> result(samples.begin(), samples.begin() + std::min(n, piece));
    for (size_t k = 1; k * frame < n; ++k) {
        const size_t in = k * frame;
        const size_t take = std::min(piece, n - in);
        const int16_t* seg = samples.data() + in;
        const size_t nominal = k * hop;
        size_t bestLag = 0;
        int64_t bestScore = 0;
        bool found = false;
        for (size_t lag = 0; lag < 2 * overlap; ++lag) {
            const size_t at = nominal + lag;
            if (at >= result.size()) break;
            const size_t span = std::min({overlap, result.size() - at, take});
            int64_t score = 0;
            for (size_t i = 0; i < span; ++i) score += int64_t{result[at + i]} * seg[i];
            if (!found || score > bestScore) {
                found = true;
                bestScore = score;
                bestLag = lag;
            }
        }
        if (!found || bestScore < 0) bestLag = 0;
        const size_t at = nominal + bestLag;
        if (at > result.size()) result.resize(at, 0);
        const size_t fade = std::min({kFadeLength, result.size() - at, take});
        for (size_t i = 1; i < fade; ++i) {
            const int32_t mixed = (int32_t{result[at + i]} * static_cast<int32_t>(kFadeLength - i) +
                                   int32_t{seg[i]} * static_cast<int32_t>(i)) >>
                                  4;
            result[at + i] = static_cast<int16_t>(mixed);
        }
        result.resize(at + std::max<size_t>(fade, 1));
        if (fade == 0) result[at] = seg[0];
        result.insert(result.end(), seg + std::max<size_t>(fade, 1), seg + take);
    }
    result.resize(static_cast<size_t>(std::trunc(ratio * static_cast<double>(n))), 0);
    *out = std::move(result);
    return true;
}

}  // namespace kvx::wave::signal
