/*
 * Converts samples between two rates by evaluating a Kaiser-windowed sinc low-pass at each output
 * instant. The cut-off follows the lower of the two rates. A kernel table is built once per call,
 * and each output sample sums the input samples within the kernel's half width, reading the table
 * with linear interpolation. The int16 overload widens its input to double and goes through the
 * same path.
 */
#include "tools/kvxvoice/resampler.h"

#include <algorithm>
#include <cmath>

namespace kvx::tools::voice {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kZeroCrossings = 16;
constexpr double kPassBand = 0.90;
constexpr double kKaiserBeta = 8.6;

// Zeroth-order modified Bessel function of the first kind, by its series.
double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

// Rounds to the nearest integer and saturates at the int16 limits.
int16_t toSample(double v) {
    const double r = std::round(v);
    return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}

}  // namespace

std::vector<int16_t> resample(const std::vector<double>& input, uint32_t fromRate,
                              uint32_t toRate) {
    std::vector<int16_t> out;
    if (input.empty() || fromRate == 0 || toRate == 0) return out;
    // Equal rates skip the filter: the values are only rounded and limited.
    if (fromRate == toRate) {
        out.reserve(input.size());
        for (double v : input) out.push_back(toSample(v));
        return out;
    }
    const double ratio = static_cast<double>(toRate) / fromRate;
    // Cut-off in cycles per input sample.
    const double cutoff = 0.5 * kPassBand * std::min(1.0, ratio);
    const double halfWidth = kZeroCrossings / (2.0 * cutoff);  // in input samples
    // The kernel tabulated at kSteps points per input sample and read with linear
    // interpolation: exact enough for 16-bit output and far cheaper than a Bessel per tap.
    constexpr int kSteps = 512;
    const double norm = besselI0(kKaiserBeta);
    // The extra entries give the interpolation a right neighbour at the far edge.
    const size_t tableSize = static_cast<size_t>(std::ceil(halfWidth * kSteps)) + 2;
    std::vector<double> kernel(tableSize);
    for (size_t i = 0; i < tableSize; ++i) {
        const double d = static_cast<double>(i) / kSteps;
        const double x = 2.0 * cutoff * d;
        const double sinc = x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double w = d / halfWidth;
        const double window = w >= 1 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1 - w * w)) / norm;
        // The factor 2·cutoff makes the taps sum to about one, so a constant input keeps its
        // level.
        kernel[i] = 2.0 * cutoff * sinc * window;
    }
    // The ceiling of size·toRate/fromRate, taken in 64-bit integers. For example, 1000 samples
    // from 48000 to 16000 Hz give 334.
    const size_t count = static_cast<size_t>(
        (static_cast<unsigned long long>(input.size()) * toRate + fromRate - 1) / fromRate);
    out.resize(count);
    const long last = static_cast<long>(input.size()) - 1;
    for (size_t n = 0; n < count; ++n) {
        // Exact position of output sample n on the input's time axis.
        const double t =
            static_cast<double>(static_cast<unsigned long long>(n) * fromRate) / toRate;
        const long first = std::max(0L, static_cast<long>(std::ceil(t - halfWidth)));
        const long end = std::min(last, static_cast<long>(std::floor(t + halfWidth)));
        double sum = 0;
        for (long k = first; k <= end; ++k) {
            const double at = std::fabs(t - static_cast<double>(k)) * kSteps;
            const size_t i = static_cast<size_t>(at);
            // Taps whose interpolation would read past the table, at the window's edge, are left
            // out.
            if (i + 1 >= tableSize) continue;
            const double frac = at - static_cast<double>(i);
            sum += input[static_cast<size_t>(k)] * (kernel[i] + frac * (kernel[i + 1] - kernel[i]));
        }
        out[n] = toSample(sum);
    }
    return out;
}

std::vector<int16_t> resample(const std::vector<int16_t>& input, uint32_t fromRate,
                              uint32_t toRate) {
    // Equal rates return the input unchanged, with no round trip through double.
    if (fromRate == toRate) return input;
    return resample(std::vector<double>(input.begin(), input.end()), fromRate, toRate);
}

}  // namespace kvx::tools::voice
