// 4-bit IMA ADPCM compression of output samples.
//
// Two codes per byte, the earlier sample in the high nibble. The predictor is updated exactly
// as every standard IMA ADPCM decoder reconstructs it, so a decoder given the same starting
// state follows the encoder sample for sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx::wave::signal {

// The standard 89-entry step table and the index adjustments of the 4-bit codes.
extern const int16_t kImaStepTable[89];
extern const int8_t kImaIndexTable[16];

class ImaAdpcmEncoder {
  public:
    // Predictor 0, step index 0, no half-filled byte.
    void reset();
    // Appends the codes of `count` samples; a byte is written once both its nibbles are known.
    void encode(const int16_t* samples, size_t count, std::vector<uint8_t>* out);
    // One sample's code (0..15), updating the predictor and the step index.
    uint8_t encodeSample(int16_t sample);

    int32_t predictor() const { return predictor_; }
    int32_t stepIndex() const { return stepIndex_; }

  private:
    int32_t predictor_ = 0;
    int32_t stepIndex_ = 0;
    bool highNibblePending_ = false;
    uint8_t pending_ = 0;
};

}  // namespace kvx::wave::signal
