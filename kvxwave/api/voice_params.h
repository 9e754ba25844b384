// The voice parameters of a handle: the property table, both parameter modes, the values
// derived from them, and the lock that lets another thread read and set them while a unit is
// being synthesised.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace kvx::wave::api {

// What the voice parameters need to know of the open dictionary.
struct VoiceInfo {
    uint8_t voiceFlag = 1;     // 1 or 2
    uint8_t voiceVariant = 0;  // 3 and 4 lower the base frequency
    uint32_t sampleRate = 16000;
    double levelFrequency[5] = {};  // Hz of pitch levels 1..5
};

// The parameters as one unit reads them, with the derived values.
struct VoiceSnapshot {
    int32_t mode = 0;
    int32_t pitchLevel = 3;
    int32_t speedLevel = 5;
    int32_t speedRange = 0;
    int32_t intonation = 2;
    int32_t volume = 7;
    int32_t tone = 0;
    int32_t pitchStep = 0;
    int32_t speedStep = 0;
    int32_t registerSwitch = 0;
    double speed = 7.0;          // morae per second (limited to [4, 14] in mode 1)
    double speedRatio = 1.0;     // time-stretch factor of the audio (mode 1 only)
    double baseFrequency = 0.0;  // Hz, after the voice-variant correction
    double waveMakeRatio = 1.0;
    double echoRatio = 0.0;
};

class VoiceParams {
  public:
    explicit VoiceParams(const VoiceInfo& info);
    ~VoiceParams();
    VoiceParams(const VoiceParams&) = delete;
    VoiceParams& operator=(const VoiceParams&) = delete;

    // Integer properties 0..19 (property 20, the output format, belongs to the handle).
    int32_t getInteger(int32_t id, int32_t* value) const;
    int32_t setInteger(int32_t id, int32_t value);
    // Real properties 0..7.
    int32_t getReal(int32_t id, double* value) const;
    int32_t setReal(int32_t id, double value);

    // A command at the head of a reading unit ('P', 'F', 'M', 'S', 'L', 'I', 'T', 'V' with a
    // digit). Commands that do not apply in the current mode or voice, and values the setter
    // refuses, are ignored.
    void applyCommand(char letter, int32_t value);

    VoiceSnapshot snapshot() const;
    const VoiceInfo& info() const { return info_; }

  private:
    class Lock;
    int32_t setIntegerLocked(int32_t id, int32_t value);
    double levelThreeFrequency() const;  // after the voice-variant correction
    double levelFrequency(int32_t level) const;
    double currentSpeedLocked() const;

    const VoiceInfo info_;
    mutable CRITICAL_SECTION lock_;
    int32_t mode_ = 0;
    int32_t pitchLevel_ = 3;
    int32_t speedLevel_ = 5;
    int32_t speedRange_ = 0;
    int32_t intonation_ = 2;
    int32_t volume_ = 7;
    int32_t tone_ = 0;
    int32_t pitchStep_ = 0;
    int32_t speedStep_ = 0;
    int32_t registerSwitch_ = 0;
    double waveMakeRatio_ = 1.0;
    double echoRatio_ = 0.0;
};

// The factor by which a voice variant lowers the base frequency: 2^(-1/4) for variant 3,
// 2^(-1/2) for variant 4, 1 otherwise.
double variantFrequencyFactor(uint8_t variant);

}  // namespace kvx::wave::api
