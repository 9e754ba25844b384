// Synthesis of one spoken (not fixed-sound) reading unit: element parsing, durations, pitch,
// unit selection and waveform assembly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxwave/api/voice_params.h"
#include "kvxwave/prosody/duration_model.h"
#include "kvxwave/prosody/element_parser.h"
#include "kvxwave/prosody/pitch_model.h"
#include "kvxwave/prosody/reading_unit.h"
#include "kvxwave/signal/assembler.h"
#include "kvxwave/signal/unit_selection.h"
#include "kvxwave/wavedic/wave_dictionary.h"

namespace kvx::wave::api {

// The unit's timing as the boundary information needs it.
struct UnitTiming {
    // Milliseconds elapsed before each symbol of the unit (empty: 0 throughout).
    std::vector<uint32_t> msBeforeSymbol;
    uint32_t totalMs = 0;
    // Each timing entry as an element label ("k", "A", "AT0", "BP2" ...) and its length in ms.
    std::vector<const char*> labels;
    std::vector<uint32_t> labelMs;
};

struct UnitSynthesisInput {
    const prosody::ReadingUnit* unit = nullptr;
    size_t firstSymbol = 0;  // first symbol after the unit's commands
    const VoiceSnapshot* voice = nullptr;
    const prosody::SentenceEntry* sentence = nullptr;      // pre-scan entry of the unit, if any
    const prosody::SentenceEntry* nextSentence = nullptr;  // entry of the unit after it
    bool previousEndedSentence = true;  // the unit before ended a sentence (or there is none)
    wavedic::WaveDictionary* dictionary = nullptr;
};

enum class UnitResult {
    kSpoken,    // timing and samples are filled
    kEndsHere,  // no recording covers the unit: the utterance ends before it
    kBadVoice,  // the voice names units or samples it does not hold
};

// The stages of spoken-unit synthesis, with their working storage kept from unit to unit.
class UnitSynthesizer {
  public:
    // Fills the unit's timing and its 16-bit samples (before de-emphasis, tone filter and
    // time stretching, which the flush applies).
    UnitResult synthesize(const UnitSynthesisInput& input, UnitTiming* timing,
                          std::vector<int16_t>* samples);

  private:
    prosody::ElementList elements_;
    prosody::TimingList timingList_;
    prosody::PitchTrack pitch_;
    std::vector<uint16_t> frequency_;
    std::vector<uint8_t> stream_;
    signal::UnitSelector selector_;
    signal::Assembler assembler_;
};

}  // namespace kvx::wave::api
