// The pitch contour model: a pitch index per 8 ms frame of a reading unit, built in the log
// domain from the base level, one phrase command per breath group, one accent command per
// accent phrase and a final rise or fall.
#pragma once

#include <cstdint>
#include <vector>

#include "kvxwave/prosody/duration_model.h"

namespace kvx::wave::prosody {

constexpr uint32_t kFrameMs = 8;

struct PitchSettings {
    double speed = 7.0;       // morae per second after the voice-variant correction
    double plainSpeed = 7.0;  // before that correction
    int intonation = 2;       // 0 switches accents and phrases off
    int registerSwitch = 0;
    uint8_t voiceVariant = 0;
    double baseFrequency = 120.0;  // Hz
    // What the sentence pre-scan knows of this unit and the units around it.
    bool previousEndedSentence = true;  // the unit before ended with 。 ． ？ (or there is none)
    uint32_t unitPauses = 1;            // pauses of this unit plus one
    bool lastUnit = true;
    uint32_t nextUnitPauses = 0;  // 0: no next unit
};

struct PitchTrack {
    std::vector<uint8_t> index;  // pitch index 0..167 per frame
    int32_t base = 0;            // base level B in Q13
};

// Base level of a frequency: trunc((ln F - 3.8) x 8192 + 0.5).
int32_t baseLevel(double frequency);

void buildPitchTrack(const TimingList& timing, const PitchSettings& settings, PitchTrack* out);

}  // namespace kvx::wave::prosody
