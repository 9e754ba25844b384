// Sample-rate conversion with a Kaiser-windowed sinc low-pass: the pass band ends at 90 % of
// the lower of the two Nyquist frequencies, with 16 zero crossings of the sinc on either side.
#pragma once

#include <cstdint>
#include <vector>

namespace kvx::tools::voice {

// Converts samples from one rate to another; the result is rounded and limited to 16 bits.
// Equal rates copy the input.
std::vector<int16_t> resample(const std::vector<double>& input, uint32_t fromRate, uint32_t toRate);
std::vector<int16_t> resample(const std::vector<int16_t>& input, uint32_t fromRate,
                              uint32_t toRate);

}  // namespace kvx::tools::voice
