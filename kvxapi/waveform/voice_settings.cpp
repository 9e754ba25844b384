// The voice settings of the waveform component: each one a property of the library, read and
// written under the state lock.
#include "kvxapi/framework/last_error.h"
#include "kvxapi/waveform/pitch_frequency.h"
#include "kvxapi/waveform/waveform.h"

namespace kvx::api {
namespace {

constexpr int32_t kVoiceTypeFemale = 1;
constexpr int32_t kVoiceTypeMale = 2;

}  // namespace

bool KvxWaveform::getProperty(int32_t id, int32_t* value) {
    if (value == nullptr) return fail(KVXERR_INVALPARAM);
    if (!lockState()) return false;
    bool ok = requireHandle();
    if (ok && library_->getProperty == nullptr) ok = fail(KVXERR_INVALHANDLE);
    if (ok) {
        int32_t result = library_->getProperty(handle_, id, value);
        if (result != 0) ok = failWithLibrary(result);
    }
    unlockState();
    return ok;
}

bool KvxWaveform::setProperty(int32_t id, int32_t value) {
    if (!lockState()) return false;
    bool ok = requireHandle();
    if (ok && library_->setProperty == nullptr) ok = fail(KVXERR_INVALHANDLE);
    if (ok) {
        int32_t result = library_->setProperty(handle_, id, value);
        // The library reports success as 0; a positive result is no failure either.
        if (result < 0) ok = failWithLibrary(result);
    }
    unlockState();
    return ok;
}

bool KvxWaveform::getMode(int32_t* mode) {
    return getProperty(SYT2PROP_PARAMMODE, mode);
}

bool KvxWaveform::setMode(int32_t mode) {
    return setProperty(SYT2PROP_PARAMMODE, mode);
}

bool KvxWaveform::getVoiceType(int32_t* value) {
    int32_t type = 0;
    if (value == nullptr) return fail(KVXERR_INVALPARAM);
    if (!getProperty(SYT2PROP_VOICETYPE, &type)) return false;
    *value = type == kVoiceTypeFemale ? kVoiceTypeFemale : kVoiceTypeMale;
    return true;
}

bool KvxWaveform::setVoiceType(int32_t value) {
    // The voice type belongs to the dictionary: a valid value is accepted and changes nothing.
    if (!lockState()) return false;
    bool ok = requireHandle();
    if (ok && value != kVoiceTypeFemale && value != kVoiceTypeMale) ok = fail(KVXERR_INVALPARAM);
    unlockState();
    return ok;
}

bool KvxWaveform::getSpeed(int32_t* value) {
    return getProperty(SYT2PROP_SPEED, value);
}
bool KvxWaveform::getSpeedRate(int32_t* value) {
    return getProperty(SYT2PROP_SPEEDRANGE, value);
}
bool KvxWaveform::getPitch(int32_t* value) {
    return getProperty(SYT2PROP_PITCH, value);
}
bool KvxWaveform::getVolume(int32_t* value) {
    return getProperty(SYT2PROP_VOLUME, value);
}
bool KvxWaveform::getTone(int32_t* value) {
    return getProperty(SYT2PROP_TONE, value);
}
bool KvxWaveform::getEmphasis(int32_t* value) {
    return getProperty(SYT2PROP_TONE, value);
}
bool KvxWaveform::getIntonation(int32_t* value) {
    return getProperty(SYT2PROP_INTONATION, value);
}
bool KvxWaveform::setSpeed(int32_t value) {
    return setProperty(SYT2PROP_SPEED, value);
}
bool KvxWaveform::setSpeedRate(int32_t value) {
    return setProperty(SYT2PROP_SPEEDRANGE, value);
}
bool KvxWaveform::setVolume(int32_t value) {
    return setProperty(SYT2PROP_VOLUME, value);
}
bool KvxWaveform::setTone(int32_t value) {
    return setProperty(SYT2PROP_TONE, value);
}
bool KvxWaveform::setEmphasis(int32_t value) {
    return setProperty(SYT2PROP_TONE, value);
}
bool KvxWaveform::setIntonation(int32_t value) {
    return setProperty(SYT2PROP_INTONATION, value);
}

bool KvxWaveform::setPitch(int32_t value) {
    if (!lockState()) return false;
    bool ok = setPitchLocked(value);
    unlockState();
    return ok;
}

bool KvxWaveform::setPitchLocked(int32_t value) {
    int32_t mode = 0;
    if (!getProperty(SYT2PROP_PARAMMODE, &mode)) return false;
    if (!setProperty(SYT2PROP_PITCH, value)) return false;
    // In mode 0 the value is a level, whose base frequency becomes the current frequency; in
    // mode 1 it is a step and the frequency (read only in mode 0) stays.
    if (mode == 0 && value >= 1 && value <= static_cast<int32_t>(kPitchLevels)) {
        currentPitchHz_ = pitchLevelHz_[value - 1];
    }
    return true;
}

bool KvxWaveform::getPitchByFrequency(uint32_t* frequency, int32_t selector) {
    if (frequency == nullptr) return fail(KVXERR_INVALPARAM);
    if (!lockState()) return false;
    int32_t mode = 0;
    int32_t level = 0;
    bool ok = getProperty(SYT2PROP_PARAMMODE, &mode);
    if (ok && mode != 0) ok = fail(KVXERR_INVALMODE);
    if (ok) {
        if (selector == KVXPITCH_CURRENT) {
            *frequency = currentPitchHz_;
        } else if (selector == KVXPITCH_BASE) {
            ok = getProperty(SYT2PROP_PITCH, &level);
            if (ok && (level < 1 || level > static_cast<int32_t>(kPitchLevels))) {
                ok = fail(KVXERR_SYTUNKNOWN);  // the library reported no level
            }
            if (ok) *frequency = pitchLevelHz_[level - 1];
        } else {
            ok = fail(KVXERR_INVALPARAM);
        }
    }
    unlockState();
    return ok;
}

bool KvxWaveform::setPitchByFrequency(uint32_t frequency) {
    if (frequency > 0xFFFF) return fail(KVXERR_INVALPARAM);
    if (!lockState()) return false;
    int32_t mode = 0;
    bool ok = getProperty(SYT2PROP_PARAMMODE, &mode);
    if (ok && mode != 0) ok = fail(KVXERR_INVALMODE);
    if (ok) {
        int32_t level = pitchLevelOfFrequency(pitchLevelHz_, frequency);
        if (level == 0) {
            ok = fail(KVXERR_INVALPARAM);
        } else {
            ok = setPitchLocked(level);
            // The two end values name a level; any other value is kept as asked.
            if (ok && frequency != kLowestPitchRequest && frequency != kHighestPitchRequest) {
                currentPitchHz_ = static_cast<uint16_t>(frequency);
            }
        }
    }
    unlockState();
    return ok;
}

bool KvxWaveform::getPitchRange(uint32_t* lowest, uint32_t* highest) {
    if (lowest == nullptr || highest == nullptr) return fail(KVXERR_INVALPARAM);
    if (!lockState()) return false;
    bool ok = requireHandle();
    if (ok) {
        *lowest = pitchLevelHz_[0];
        *highest = pitchLevelHz_[kPitchLevels - 1];
    }
    unlockState();
    return ok;
}

bool KvxWaveform::getRealProperty(int32_t id, double* value) {
    if (value == nullptr) return fail(KVXERR_INVALPARAM);
    if (!lockState()) return false;
    bool ok = requireHandle();
    if (ok && library_->getProperty2 == nullptr) ok = fail(KVXERR_INVALHANDLE);
    if (ok) {
        int32_t result = library_->getProperty2(handle_, id, value);
        if (result != 0) ok = failWithLibrary(result);
    }
    unlockState();
    return ok;
}

bool KvxWaveform::setRealProperty(int32_t id, double value) {
    if (!lockState()) return false;
    bool ok = requireHandle();
    if (ok && library_->setProperty2 == nullptr) ok = fail(KVXERR_INVALHANDLE);
    if (ok) {
        int32_t result = library_->setProperty2(handle_, id, value);
        if (result < 0) ok = failWithLibrary(result);
    }
    unlockState();
    return ok;
}

bool KvxWaveform::setEchoRatio(double ratio) {
    return setRealProperty(SYT2PROP2_ECHORATIO, ratio);
}
bool KvxWaveform::getEchoRatio(double* ratio) {
    return getRealProperty(SYT2PROP2_ECHORATIO, ratio);
}
bool KvxWaveform::setWaveMakeRatio(double ratio) {
    return setRealProperty(SYT2PROP2_WAVEMAKERATIO, ratio);
}
bool KvxWaveform::getWaveMakeRatio(double* ratio) {
    return getRealProperty(SYT2PROP2_WAVEMAKERATIO, ratio);
}

}  // namespace kvx::api
