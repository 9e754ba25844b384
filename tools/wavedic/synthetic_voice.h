// A tiny voice made from synthetic waveforms: a voiced run of decaying pulses with pitch
// marks, unvoiced noise and a single click. Enough to exercise every part of the format.
#pragma once

#include <cstdint>

#include "tools/wavedic/wavedic_writer.h"

namespace kvx::tools::wavedic {

struct SyntheticVoiceOptions {
    uint8_t sampleCoding = 0;
    uint32_t sampleRate = 16000;
    uint8_t voiceFlag = 1;
    uint8_t voiceVariant = 0;
};

WaveVoice makeSyntheticVoice(const SyntheticVoiceOptions& options);

}  // namespace kvx::tools::wavedic
