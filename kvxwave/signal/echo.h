// The echo effect over a unit's 16-bit PCM bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace kvx::wave::signal {

// Mixes an echo delayed by 200 x ratio ms into little-endian 16-bit samples in place (0 <
// ratio < 1); the length stays, the echo's tail beyond the end is dropped.
void applyEcho(std::vector<uint8_t>* pcm, double ratio, uint32_t sampleRate);

}  // namespace kvx::wave::signal
