#include "kvxapi/waveform/waveform.h"

#include <cstring>

#include "kvxapi/engine/status_mapping.h"
#include "kvxapi/formats/output_caps.h"
#include "kvxapi/framework/heap_block.h"
#include "kvxapi/framework/last_error.h"

namespace kvx::api {
namespace {

// Output codings of the waveform library (its output format property).
int32_t codingOfTag(uint16_t formatTag) {
    switch (formatTag) {
        case KVXTAG_PCM:
            return SYT2FORMAT_PCM16;
        case KVXTAG_MULAW:
            return SYT2FORMAT_MULAW;
        default:
            return -1;
    }
}

}  // namespace

KvxWaveform::KvxWaveform(const WaveformLibrary* library) : library_(library) {
    bool state = stateLock_.create(false);
    bool generation = generationLock_.create(false);
    locksCreated_ = state && generation;
}

KvxWaveform::~KvxWaveform() {
    close();
}

bool KvxWaveform::lockState() {
    if (!locksCreated_) return fail(KVXERR_CREATEOBJECT);
    if (stateLock_.wait(INFINITE)) return true;
    if (lastError() == KVXERR_ABANDONED) {
        // The wait made us the owner; keep the lock usable for everybody else.
        stateLock_.release();
        recordError(KVXERR_ABANDONED);
    } else if (lastError() == KVXERR_TIMEOUT) {
        recordError(KVXERR_BUSY);
    }
    return false;
}

void KvxWaveform::unlockState() {
    if (locksCreated_) stateLock_.release();
}

bool KvxWaveform::tryGenerationLock() {
    if (generationLock_.wait(0)) return true;
    if (lastError() == KVXERR_ABANDONED) {
        // A thread ended inside a generation; the utterance it left is still stoppable.
        generationLock_.release();
        recordError(KVXERR_ABANDONED);
    } else if (lastError() == KVXERR_TIMEOUT) {
        recordError(KVXERR_BUSY);
    }
    return false;
}

bool KvxWaveform::lockGeneration() {
    if (!lockState()) return false;
    bool ok = tryGenerationLock();
    unlockState();
    return ok;
}

void KvxWaveform::unlockGeneration() {
    if (locksCreated_) generationLock_.release();
}

bool KvxWaveform::failWithLibrary(int32_t code) {
    uint32_t error = mapWaveformStatus(code);
    return fail(error != 0 ? error : KVXERR_SYTUNKNOWN);
}

bool KvxWaveform::requireHandle() {
    return handle_ != nullptr || fail(KVXERR_INVALHANDLE);
}

bool KvxWaveform::hasHandle() {
    if (!lockState()) return false;
    bool open = handle_ != nullptr;
    unlockState();
    return open;
}

KvxWaveform::Utterance KvxWaveform::utterance() {
    if (!lockState()) return Utterance::kNone;
    Utterance open = utterance_;
    unlockState();
    return open;
}

bool KvxWaveform::open(const char* path, int32_t /*type*/, const WAVEFORMATEX* format) {
    if (!lockState()) return false;
    closeLocked();
    uint32_t error = 0;
    WAVEFORMATEX output = {};
    KVX_WAVEDICINFO info = {};
    if (path == nullptr) {
        error = KVXERR_INVALPARAM;
    } else if (library_ == nullptr || library_->setProperty == nullptr) {
        error = KVXERR_INVALHANDLE;  // no waveform library to open it with
    } else {
        error = readWaveDictionaryInfo(path, &info, &pitchLevelHz_);
    }
    if (error == 0) {
        // The check compares the whole record, so a format that passes has no extra bytes.
        output = format != nullptr ? *format : info.nativeFormat;
        error = checkOutputFormat(path, output);
    }
    int32_t coding = codingOfTag(output.wFormatTag);
    if (error == 0 && coding < 0) error = KVXERR_WAVEFORMAT;
    if (error == 0) {
        SynthLibraryHandle handle = nullptr;
        int32_t result = library_->create(&handle, path);
        if (result != 0) {
            error = mapWaveformStatus(result);
            if (error == 0) error = KVXERR_SYTUNKNOWN;
        } else {
            handle_ = handle;
            result = library_->setProperty(handle_, SYT2PROP_OUTPUTFORMAT, coding);
            if (result != 0) {
                error = mapWaveformStatus(result);
                if (error == 0) error = KVXERR_SYTUNKNOWN;
            }
        }
    }
    if (error != 0) {
        closeLocked();
        unlockState();
        return fail(error);
    }
    outputFormat_ = output;
    hasOutputFormat_ = true;
    path_ = path;
    // What reset restores; a setting the library does not report stays 0.
    getVoiceType(&captured_.voiceType);
    getSpeed(&captured_.speed);
    getSpeedRate(&captured_.speedRange);
    getPitch(&captured_.pitch);
    getTone(&captured_.tone);
    getVolume(&captured_.volume);
    getIntonation(&captured_.intonation);
    if (captured_.pitch >= 1 && captured_.pitch <= static_cast<int32_t>(kPitchLevels)) {
        currentPitchHz_ = pitchLevelHz_[captured_.pitch - 1];
    }
    unlockState();
    return true;
}

void KvxWaveform::closeLocked() {
    if (handle_ != nullptr && library_ != nullptr) library_->destroy(handle_);
    handle_ = nullptr;
    utterance_ = Utterance::kNone;
    path_.clear();
    captured_ = CapturedSettings();
    outputFormat_ = WAVEFORMATEX();
    hasOutputFormat_ = false;
    currentPitchHz_ = 0;
    std::memset(pitchLevelHz_, 0, sizeof(pitchLevelHz_));
}

void KvxWaveform::close() {
    bool locked = lockState();
    closeLocked();
    if (locked) unlockState();
}

bool KvxWaveform::reset() {
    if (!lockState()) return false;
    bool ok = requireHandle() && stopLocked(Family::kAny) && restoreSettingsLocked();
    unlockState();
    return ok;
}

bool KvxWaveform::restoreSettingsLocked() {
    // The captured values are levels of parameter mode 0. Written in mode 1 they would land
    // in the step settings (or be refused), so they are restored in mode 0 and the host's
    // mode is put back afterwards.
    int32_t mode = 0;
    if (!getProperty(SYT2PROP_PARAMMODE, &mode)) return false;
    if (mode != 0 && !setProperty(SYT2PROP_PARAMMODE, 0)) return false;
    bool ok = setVoiceType(captured_.voiceType) && setSpeed(captured_.speed) &&
              setSpeedRate(captured_.speedRange) && setPitch(captured_.pitch) &&
              setTone(captured_.tone) && setVolume(captured_.volume) &&
              setIntonation(captured_.intonation);
    if (mode != 0) {
        uint32_t error = ok ? 0 : lastError();
        if (!setProperty(SYT2PROP_PARAMMODE, mode)) return false;
        if (!ok) return fail(error);
    }
    return ok;
}

bool KvxWaveform::getWaveFormat(WAVEFORMATEX** format) {
    if (format == nullptr) return fail(KVXERR_INVALPARAM);
    if (!lockState()) return false;
    bool ok = hasOutputFormat_ || fail(KVXERR_INVALHANDLE);
    if (ok) {
        ProcessHeapPtr<WAVEFORMATEX> copy = allocateOnProcessHeap<WAVEFORMATEX>(1);
        if (!copy) {
            ok = fail(KVXERR_NOMEM);
        } else {
            *copy = outputFormat_;
            *format = copy.release();
        }
    }
    unlockState();
    return ok;
}

bool KvxWaveform::getPath(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return fail(KVXERR_INVALPARAM);
    if (!lockState()) return false;
    bool ok = path_.size() < size || fail(KVXERR_NOMEM);
    if (ok) std::memcpy(buffer, path_.c_str(), path_.size() + 1);
    unlockState();
    return ok;
}

const char* KvxWaveform::findParagraph(const char* string, uint32_t length, uint32_t* consumed) {
    uint32_t ignored = 0;
    return SYT2_getParagraph(string, length, consumed != nullptr ? consumed : &ignored);
}

}  // namespace kvx::api
