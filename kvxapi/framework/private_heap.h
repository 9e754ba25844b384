// KvxPrivateHeap: a private heap; destroying it releases every block allocated in it.
#pragma once

#include "kvxapi/framework/kernel_object.h"

namespace kvx::api {

class KvxPrivateHeap : public KvxKernelObject {
  public:
    KvxPrivateHeap() = default;
    ~KvxPrivateHeap() override;

    // The private heap, or the process heap while none is created.
    HANDLE heap() const override;
    // Destroys the heap (never the process heap); KVXERR_SYSTEM on failure.
    bool close() override;
    // A heap cannot be waited on: always fails with KVXERR_INVALHANDLE.
    bool wait(DWORD milliseconds) override;

    // Creates the heap (a heap held before is destroyed first); KVXERR_NOMEM on failure.
    bool create(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);

  private:
    bool destroyHeap();
};

}  // namespace kvx::api
