#include "kvxwave/api/voice_params.h"

#include <cmath>

#include "kvxwave/kvxwave.h"
#include "kvxwave/prosody/speed_table.h"

namespace kvx::wave::api {
namespace {

bool inRange(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

}  // namespace

class VoiceParams::Lock {
  public:
    explicit Lock(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
    ~Lock() { LeaveCriticalSection(cs_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    CRITICAL_SECTION* cs_;
};

double variantFrequencyFactor(uint8_t variant) {
    if (variant == 3) return std::pow(2.0, -0.25);
    if (variant == 4) return std::pow(2.0, -0.5);
    return 1.0;
}

VoiceParams::VoiceParams(const VoiceInfo& info) : info_(info) {
    InitializeCriticalSection(&lock_);
}

VoiceParams::~VoiceParams() {
    DeleteCriticalSection(&lock_);
}

double VoiceParams::levelThreeFrequency() const {
    return info_.levelFrequency[2] * variantFrequencyFactor(info_.voiceVariant);
}

double VoiceParams::levelFrequency(int32_t level) const {
    return levelThreeFrequency() * std::pow(2.0, (level - 3) / 4.0);
}

double VoiceParams::currentSpeedLocked() const {
    if (mode_ == 0) return prosody::speedTableEntry(speedRange_, speedLevel_);
    return prosody::limitSpeed(prosody::unlimitedStepSpeed(speedStep_, registerSwitch_));
}

int32_t VoiceParams::getInteger(int32_t id, int32_t* value) const {
    Lock lock(&lock_);
    switch (id) {
        case SYT2PROP_PITCH:
            *value = mode_ == 0 ? pitchLevel_ : pitchStep_;
            return 0;
        case SYT2PROP_SPEED:
            *value = mode_ == 0 ? speedLevel_ : speedStep_;
            return 0;
        case SYT2PROP_SPEEDRANGE:
            if (mode_ != 0) return SYTERR_INVALMODE;
            *value = speedRange_;
            return 0;
        case SYT2PROP_VOLUME:
            *value = volume_;
            return 0;
        case SYT2PROP_INTONATION:
            *value = intonation_;
            return 0;
        case SYT2PROP_TONE:
            *value = tone_;
            return 0;
        case SYT2PROP_PITCH_MIN:
            *value = 1;
            return 0;
        case SYT2PROP_PITCH_MAX:
            *value = 5;
            return 0;
        case SYT2PROP_SPEED_MIN:
            *value = 0;
            return 0;
        case SYT2PROP_SPEED_MAX:
            *value = 9;
            return 0;
        case SYT2PROP_SPEEDRANGE_MIN:
            *value = 0;
            return 0;
        case SYT2PROP_SPEEDRANGE_MAX:
            *value = 9;
            return 0;
        case SYT2PROP_VOLUME_MIN:
            *value = 0;
            return 0;
        case SYT2PROP_VOLUME_MAX:
            *value = 9;
            return 0;
        case SYT2PROP_INTONATION_MIN:
            *value = 0;
            return 0;
        case SYT2PROP_INTONATION_MAX:
            *value = 3;
            return 0;
        case SYT2PROP_VOICETYPE:
            *value = info_.voiceFlag == 1 ? 2 : 1;
            return 0;
        case SYT2PROP_PARAMMODE:
            *value = mode_;
            return 0;
        case SYT2PROP_REGISTER:
            if (mode_ != 1) return SYTERR_INVALMODE;
            *value = registerSwitch_;
            return 0;
        case SYT2PROP_SAMPLERATE:
            *value = static_cast<int32_t>(info_.sampleRate);
            return 0;
        default:
            return SYT2RET_INVALPARAM;
    }
}

int32_t VoiceParams::setInteger(int32_t id, int32_t value) {
    Lock lock(&lock_);
    return setIntegerLocked(id, value);
}

int32_t VoiceParams::setIntegerLocked(int32_t id, int32_t value) {
    switch (id) {
        case SYT2PROP_PITCH:
            if (mode_ == 0) {
                if (!inRange(value, 1, 5)) return SYT2RET_INVALPARAM;
                pitchLevel_ = value;
            } else {
                if (!inRange(value, -10, 10)) return SYT2RET_INVALPARAM;
                pitchStep_ = value;
            }
            return 0;
        case SYT2PROP_SPEED:
            if (mode_ == 0) {
                if (!inRange(value, 0, 9)) return SYT2RET_INVALPARAM;
                speedLevel_ = value;
            } else {
                if (!inRange(value, -10, 10)) return SYT2RET_INVALPARAM;
                speedStep_ = value;
            }
            return 0;
        case SYT2PROP_SPEEDRANGE:
            if (mode_ != 0) return SYTERR_INVALMODE;
            if (!inRange(value, 0, 9)) return SYT2RET_INVALPARAM;
            speedRange_ = value;
            return 0;
        case SYT2PROP_VOLUME:
            if (!inRange(value, 0, 9)) return SYT2RET_INVALPARAM;
            volume_ = value;
            return 0;
        case SYT2PROP_INTONATION:
            if (!inRange(value, 0, 3)) return SYT2RET_INVALPARAM;
            intonation_ = value;
            return 0;
        case SYT2PROP_TONE:
            if (!inRange(value, 0, 1)) return SYT2RET_INVALPARAM;
            tone_ = value;
            return 0;
        case SYT2PROP_VOICETYPE:
            return 0;  // fixed by the dictionary; accepted and ignored
        case SYT2PROP_PARAMMODE:
            if (!inRange(value, 0, 1)) return SYT2RET_INVALPARAM;
            mode_ = value;
            return 0;
        case SYT2PROP_REGISTER:
            if (mode_ != 1) return SYTERR_INVALMODE;
            if (!inRange(value, 0, 1)) return SYT2RET_INVALPARAM;
            registerSwitch_ = value;
            return 0;
        default:
            return SYT2RET_INVALPARAM;  // read-only or unknown
    }
}

int32_t VoiceParams::getReal(int32_t id, double* value) const {
    Lock lock(&lock_);
    switch (id) {
        case SYT2PROP2_PITCH:
            *value = levelFrequency(pitchLevel_);
            return 0;
        case SYT2PROP2_SPEED:
            *value = currentSpeedLocked();
            return 0;
        case SYT2PROP2_PITCH_MIN:
            *value = levelFrequency(1);
            return 0;
        case SYT2PROP2_PITCH_MAX:
            *value = levelFrequency(5);
            return 0;
        case SYT2PROP2_SPEED_MIN:
            *value = prosody::kMinSpeed;
            return 0;
        case SYT2PROP2_SPEED_MAX:
            *value = prosody::kMaxSpeed;
            return 0;
        case SYT2PROP2_WAVEMAKERATIO:
            *value = waveMakeRatio_;
            return 0;
        case SYT2PROP2_ECHORATIO:
            *value = echoRatio_;
            return 0;
        default:
            return SYT2RET_INVALPARAM;
    }
}

int32_t VoiceParams::setReal(int32_t id, double value) {
    if (std::isnan(value)) return SYT2RET_INVALPARAM;
    Lock lock(&lock_);
    switch (id) {
        case SYT2PROP2_PITCH: {
            int32_t level = 0;
            if (value == 0.0) {
                level = 1;
            } else if (value == -1.0) {
                level = 5;
            } else {
                if (value < levelFrequency(1) || value > levelFrequency(5)) {
                    return SYT2RET_INVALPARAM;
                }
                double best = 0.0;
                for (int32_t l = 1; l <= 5; ++l) {
                    const double distance = std::fabs(value - levelFrequency(l));
                    // A value on a midpoint (to rounding) keeps the lower level.
                    if (level == 0 || distance < best - 1e-9 * value) {
                        level = l;
                        best = distance;
                    }
                }
            }
            if (mode_ == 0) {
                pitchLevel_ = level;
            } else {
                pitchStep_ = level;
            }
            return 0;
        }
        case SYT2PROP2_SPEED: {
            int32_t bestRange = 0, bestLevel = 0;
            double best = -1.0;
            for (int32_t r = 0; r < prosody::kSpeedRanges; ++r) {
                for (int32_t l = 0; l < prosody::kSpeedLevels; ++l) {
                    const double distance = std::fabs(value - prosody::speedTableEntry(r, l));
                    if (best < 0.0 || distance < best) {
                        best = distance;
                        bestRange = r;
                        bestLevel = l;
                    }
                }
            }
            speedRange_ = bestRange;
            speedLevel_ = bestLevel;
            return 0;
        }
        case SYT2PROP2_WAVEMAKERATIO:
            waveMakeRatio_ = value < 0.5 ? 0.5 : value > 2.0 ? 2.0 : value;
            return 0;
        case SYT2PROP2_ECHORATIO:
            if (!(value >= 0.0 && value < 1.0)) return SYT2RET_INVALPARAM;
            echoRatio_ = value;
            return 0;
        default:
            return SYT2RET_INVALPARAM;
    }
}

void VoiceParams::applyCommand(char letter, int32_t value) {
    Lock lock(&lock_);
    switch (letter) {
        case 'P':
            if (mode_ == 0) setIntegerLocked(SYT2PROP_PITCH, value);
            break;
        case 'F':
            if (mode_ == 0 && info_.voiceFlag == 1) setIntegerLocked(SYT2PROP_PITCH, value);
            break;
        case 'M':
            if (mode_ == 0 && info_.voiceFlag == 2) setIntegerLocked(SYT2PROP_PITCH, value);
            break;
        case 'S':
            if (mode_ == 0) setIntegerLocked(SYT2PROP_SPEED, value);
            break;
        case 'L':
            if (mode_ == 0) setIntegerLocked(SYT2PROP_SPEEDRANGE, value);
            break;
        case 'I':
            setIntegerLocked(SYT2PROP_INTONATION, value);
            break;
        case 'T':
            setIntegerLocked(SYT2PROP_TONE, value);
            break;
        case 'V':
            setIntegerLocked(SYT2PROP_VOLUME, value);
            break;
        default:
            break;
    }
}

VoiceSnapshot VoiceParams::snapshot() const {
    Lock lock(&lock_);
    VoiceSnapshot s;
    s.mode = mode_;
    s.pitchLevel = pitchLevel_;
    s.speedLevel = speedLevel_;
    s.speedRange = speedRange_;
    s.intonation = intonation_;
    s.volume = volume_;
    s.tone = tone_;
    s.pitchStep = pitchStep_;
    s.speedStep = speedStep_;
    s.registerSwitch = registerSwitch_;
    s.speed = currentSpeedLocked();
    const double factor = variantFrequencyFactor(info_.voiceVariant);
    if (mode_ == 0) {
        s.speedRatio = 1.0;
        const int level = pitchLevel_ >= 1 && pitchLevel_ <= 5 ? pitchLevel_ : 3;
        s.baseFrequency = info_.levelFrequency[level - 1] * factor;
    } else {
        const double v = prosody::unlimitedStepSpeed(speedStep_, registerSwitch_);
        s.speedRatio = prosody::limitSpeed(v) / v;
        s.baseFrequency = info_.levelFrequency[2] *
                          std::pow(2.0, (pitchStep_ + 5 * registerSwitch_) / 24.0) * factor;
    }
    s.waveMakeRatio = waveMakeRatio_;
    s.echoRatio = echoRatio_;
    return s;
}

}  // namespace kvx::wave::api
