// KvxMutex: an unnamed mutex; re-entrant for the thread that owns it.
#pragma once

#include "kvxapi/framework/kernel_object.h"

namespace kvx::api {

class KvxMutex : public KvxKernelObject {
  public:
    KvxMutex() = default;

    // Creates the mutex (a mutex held before is closed); KVXERR_CREATEOBJECT on failure.
    bool create(bool initialOwner);
    // Releases one hold of the calling thread; KVXERR_SYSTEM when it holds none.
    bool release();
};

}  // namespace kvx::api
