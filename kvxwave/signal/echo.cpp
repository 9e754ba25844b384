#include "kvxwave/signal/echo.h"

#include <cmath>

namespace kvx::wave::signal {
namespace {

double limit16(double v) {
    return v > 32767.0 ? 32767.0 : v < -32768.0 ? -32768.0 : v;
}

}  // namespace

void applyEcho(std::vector<uint8_t>* pcm, double ratio, uint32_t sampleRate) {
    if (!(ratio > 0.0 && ratio < 1.0)) return;
    const auto delay = static_cast<size_t>(std::trunc(sampleRate * 200.0 * ratio / 1000.0));
    if (delay == 0) return;
    std::vector<double> line(2 * delay, 0.0);
    const size_t n = pcm->size() / 2;
    double previous = 0.0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* b = pcm->data() + 2 * i;
        const double x = static_cast<int16_t>(b[0] | (b[1] << 8));
        const double y = i >= delay ? line[(i - delay) % line.size()] : 0.0;
        line[i % line.size()] = limit16(x + 0.3 * previous);
        previous = y;
        const double z = limit16(0.5 * y);
        const auto out = static_cast<int16_t>(std::lround(limit16((x - z) / 1.5)));
        b[0] = static_cast<uint8_t>(out & 0xFF);
        b[1] = static_cast<uint8_t>((out >> 8) & 0xFF);
    }
}

}  // namespace kvx::wave::signal
