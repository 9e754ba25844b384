// The flush of assembled samples: de-emphasis of the dictionary's coding, the tone filter,
// time stretching for the mode-1 speed ratio, and encoding into the output format.
#pragma once

#include <cstdint>
#include <vector>

#include "kvxwave/signal/ima_adpcm.h"

namespace kvx::wave::signal {

// Output formats as the assembler keeps them (property 20 plus one).
enum class OutputFormat : uint8_t { kPcm16 = 1, kMuLaw = 2, kImaAdpcm = 3 };

// Bytes per sample times two (4, 2, 1), for byte offsets that must stay integer.
inline uint32_t halfBytesPerSample(OutputFormat format) {
    return format == OutputFormat::kPcm16 ? 4 : format == OutputFormat::kMuLaw ? 2 : 1;
}

struct FlushOptions {
    OutputFormat format = OutputFormat::kPcm16;
    uint32_t sampleRate = 16000;
    bool deemphasis = false;             // the dictionary's sample coding 3
    uint16_t deemphasisCoefficient = 0;  // Q16
    bool tone = false;                   // high-frequency emphasis
    double speedRatio = 1.0;             // time-stretch factor
};

class OutputEncoder {
  public:
    // Starts a unit: the de-emphasis and ADPCM states return to 0 (the tone filter's state
    // carries over from unit to unit).
    void startUnit();
    // Post-processes and encodes `samples` (which it may change) and appends the bytes.
    void flush(std::vector<int16_t>* samples, const FlushOptions& options,
               std::vector<uint8_t>* out);

  private:
    int32_t deemphasisPrevious_ = 0;
    int32_t emphasisPrevious_ = 0;
    ImaAdpcmEncoder adpcm_;
};

}  // namespace kvx::wave::signal
