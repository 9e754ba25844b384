#include "kvxwave/signal/output_encoder.h"

#include "kvxwave/signal/mu_law.h"
#include "kvxwave/signal/time_stretch.h"

namespace kvx::wave::signal {
namespace {

int32_t limit16(int64_t v) {
    return v > 32767 ? 32767 : v < -32768 ? -32768 : static_cast<int32_t>(v);
}

}  // namespace

void OutputEncoder::startUnit() {
    deemphasisPrevious_ = 0;
    adpcm_.reset();
}

void OutputEncoder::flush(std::vector<int16_t>* samples, const FlushOptions& options,
                          std::vector<uint8_t>* out) {
    std::vector<int16_t>& s = *samples;
    if (options.deemphasis) {
        for (int16_t& x : s) {
            const int64_t y =
                x + ((int64_t{options.deemphasisCoefficient} * deemphasisPrevious_) >> 16);
            deemphasisPrevious_ = limit16(y);
            x = static_cast<int16_t>(deemphasisPrevious_);
        }
    }
    if (options.tone) {
        for (int16_t& x : s) {
            const int32_t input = x;
            x = static_cast<int16_t>(limit16(input + ((-1638 * emphasisPrevious_) >> 11)));
            emphasisPrevious_ = input;
        }
    }
    if (options.speedRatio != 1.0) {
        std::vector<int16_t> stretched;
        // A buffer shorter than one stretch frame comes back unchanged rather than lost.
        timeStretch(s, options.speedRatio, options.sampleRate, &stretched);
        s.swap(stretched);
    }
    switch (options.format) {
        case OutputFormat::kPcm16:
            out->reserve(out->size() + 2 * s.size());
            for (int16_t x : s) {
                out->push_back(static_cast<uint8_t>(x & 0xFF));
                out->push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
            }
            break;
        case OutputFormat::kMuLaw:
            out->reserve(out->size() + s.size());
            for (int16_t x : s) out->push_back(muLawCompress(x));
            break;
        case OutputFormat::kImaAdpcm:
            adpcm_.encode(s.data(), s.size(), out);
            break;
    }
    s.clear();
}

}  // namespace kvx::wave::signal
