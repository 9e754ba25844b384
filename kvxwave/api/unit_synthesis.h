// Synthesis of one spoken (not fixed-sound) reading unit: element parsing, durations, pitch,
// unit selection and waveform assembly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxwave/api/voice_params.h"
#include "kvxwave/prosody/reading_unit.h"
#include "kvxwave/wavedic/wave_dictionary.h"

namespace kvx::wave::api {

// The unit's timing as the boundary information needs it.
struct UnitTiming {
    // Milliseconds elapsed before each symbol of the unit (empty: 0 throughout).
    std::vector<uint32_t> msBeforeSymbol;
    uint32_t totalMs = 0;
};

struct UnitSynthesisInput {
    const prosody::ReadingUnit* unit = nullptr;
    size_t firstSymbol = 0;  // first symbol after the unit's commands
    const VoiceSnapshot* voice = nullptr;
    const prosody::SentenceEntry* sentence = nullptr;  // pre-scan entry of the unit, if any
    wavedic::WaveDictionary* dictionary = nullptr;
};

// Fills the unit's timing and its 16-bit samples (before de-emphasis, tone filter and time
// stretching, which the flush applies). False when the unit cannot be synthesised, which ends
// the utterance. The duration, pitch, selection and assembly models are not part of the
// library yet: until they are, a spoken unit has no timing and no samples.
bool synthesizeUnit(const UnitSynthesisInput& input, UnitTiming* timing,
                    std::vector<int16_t>* samples);

}  // namespace kvx::wave::api
