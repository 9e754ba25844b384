// Time stretching by synchronous overlap-add, so that speaking rates beyond what the duration
// model reaches still come out at the asked speed.
#pragma once

#include <cstdint>
#include <vector>

namespace kvx::wave::signal {

// Stretches `samples` by `ratio` (output about ratio times as long) at `sampleRate`: frames
// of 350 samples at 16 kHz (scaled with the rate), each joined at the lag within twice the
// 50-sample overlap parameter that best matches the audio already written, with a 16-sample
// cross-fade. The result has exactly trunc(ratio x n) samples (the end is padded with zeros
// when needed). A buffer shorter than one frame, or a ratio that is not positive, is left as
// it is and false is returned.
bool timeStretch(const std::vector<int16_t>& samples, double ratio, uint32_t sampleRate,
                 std::vector<int16_t>* out);

}  // namespace kvx::wave::signal
