#include "kvxapi/engine/waveform.h"

#include "kvxapi/engine/status_mapping.h"
#include "kvxapi/framework/last_error.h"

namespace kvx::api {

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
    if (lastError() == KVXERR_TIMEOUT) recordError(KVXERR_BUSY);
    return false;
}

void KvxWaveform::unlockState() {
    if (locksCreated_) stateLock_.release();
}

bool KvxWaveform::hasHandle() {
    if (!lockState()) return false;
    bool open = handle_ != nullptr;
    unlockState();
    return open;
}

bool KvxWaveform::open(const char* path, int32_t /*type*/, const WAVEFORMATEX* /*format*/) {
    if (!lockState()) return false;
    closeLocked();
    uint32_t error = 0;
    if (path == nullptr) {
        error = KVXERR_INVALPARAM;
    } else if (library_ == nullptr) {
        error = KVXERR_INVALHANDLE;
    } else {
        SynthLibraryHandle handle = nullptr;
        int32_t result = library_->create(&handle, path);
        if (result != 0) {
            error = mapWaveformStatus(result);
            if (error == 0) error = KVXERR_SYTUNKNOWN;
        } else {
            handle_ = handle;
            path_ = path;
        }
    }
    if (error != 0) {
        closeLocked();
        unlockState();
        return fail(error);
    }
    unlockState();
    return true;
}

void KvxWaveform::closeLocked() {
    if (handle_ != nullptr && library_ != nullptr) library_->destroy(handle_);
    handle_ = nullptr;
    path_.clear();
}

bool KvxWaveform::reset() {
    if (!lockState()) return false;
    bool open = handle_ != nullptr;
    unlockState();
    // Generation and voice settings arrive with the synthesis operations; until then an open
    // component has nothing to restore.
    return open || fail(KVXERR_INVALHANDLE);
}

void KvxWaveform::close() {
    bool locked = lockState();
    closeLocked();
    if (locked) unlockState();
}

}  // namespace kvx::api
