// G.711 mu-law compression of output samples.
#pragma once

#include <cstdint>

namespace kvx::wave::signal {

// The standard G.711 byte of a 16-bit sample: magnitude limited to 32635, bias 132, segment
// and 4-bit mantissa, all bits complemented.
uint8_t muLawCompress(int16_t sample);

}  // namespace kvx::wave::signal
