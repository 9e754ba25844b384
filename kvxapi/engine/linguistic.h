// KvxLinguistic: the engine's linguistic component, owner of one linguistic library handle.
//
// Every use of the handle runs under the component's own lock.
#pragma once

#include <string>
#include <vector>

#include "kvxapi/engine/component_libraries.h"
#include "kvxapi/framework/kvx_object.h"
#include "kvxapi/framework/mutex.h"

namespace kvx::api {

class KvxLinguistic : public KvxObject {
  public:
    // State bits while open.
    static constexpr uint32_t kAnalysis = 0x1;
    static constexpr uint32_t kDictionaries = 0x2;

    explicit KvxLinguistic(const LinguisticLibrary* library);
    ~KvxLinguistic() override;

    // Opens the system dictionary and the user dictionaries (the first null entry of
    // userPaths ends them). type 0 or 1 selects the full analysis, 2 the reduced one. The
    // dictionaries' load-status bits go to *statusOut when given: bit 0 the system
    // dictionary, bit i+1 user dictionary i. Fails with KVXERR_DICOPEN when any of them did
    // not open, leaving the component closed.
    virtual bool open(const char* systemPath, int32_t type, uint32_t count,
                      const char* const* userPaths, uint32_t* statusOut);
    void close();
    // Resets the analysis state of the handle.
    bool reset();

    bool hasHandle();
    uint32_t state();

    // Waits for the component's lock; KVXERR_CREATEOBJECT when it could not be created.
    bool lock();
    void unlock();

  private:
    void closeLocked();

    const LinguisticLibrary* library_;
    KvxMutex lock_;
    bool lockCreated_ = false;
    LNG2_HANDLE handle_ = nullptr;
    uint32_t state_ = 0;
    std::string systemPath_;
    std::vector<std::string> userPaths_;
};

}  // namespace kvx::api
