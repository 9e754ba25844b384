// A small voice that covers every phoneme pair the synthesiser can meet, made from synthetic
// waveforms: vowels, N and voiced consonants are runs of decaying resonances with a pitch mark
// at every excitation (each class at its own resonance frequency), unvoiced consonants and
// devoiced vowels are noise, silences are Q segments. Each recording is one diphone (two
// phonemes), plus a few longer recordings, so unit selection has real choices to make.
#pragma once

#include <cstdint>

#include "tools/wavedic/wavedic_writer.h"

namespace kvx::tools::wavedic {

struct TestVoiceOptions {
    uint32_t sampleRate = 16000;
    uint8_t sampleCoding = 0;
    uint8_t voiceVariant = 0;
    double recordedF0 = 125.0;    // pitch of the voiced recordings, Hz
    double levelThreeF0 = 120.0;  // base frequency of pitch level 3, Hz
};

WaveVoice makeTestVoice(const TestVoiceOptions& options);

// The number of phoneme classes and the RMS level the voice records each vowel class at.
constexpr int kTestVoiceClasses = 41;

}  // namespace kvx::tools::wavedic
