// KvxWaveform: the engine's waveform component, owner of one waveform library handle.
//
// A state lock guards the handle and the settings; a generation lock, only ever tried,
// keeps one generation at a time.
#pragma once

#include <string>

#include "kvxapi/engine/component_libraries.h"
#include "kvxapi/framework/kvx_object.h"
#include "kvxapi/framework/mutex.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {

class KvxWaveform : public KvxObject {
  public:
    explicit KvxWaveform(const WaveformLibrary* library);
    ~KvxWaveform() override;

    // Opens the wave dictionary at path. type is accepted without effect; format is the
    // output format wanted, or null for the dictionary's own.
    virtual bool open(const char* path, int32_t type, const WAVEFORMATEX* format);
    void close();
    // Ends any generation and restores the voice settings captured at open.
    bool reset();
    bool hasHandle();

    // Waits for the state lock; KVXERR_CREATEOBJECT when the locks could not be created.
    bool lockState();
    void unlockState();

  private:
    void closeLocked();

    const WaveformLibrary* library_;
    KvxMutex stateLock_;
    KvxMutex generationLock_;
    bool locksCreated_ = false;
    SynthLibraryHandle handle_ = nullptr;
    std::string path_;
};

}  // namespace kvx::api
