// KvxKernelObject: a KvxObject that owns one kernel handle and closes it when destroyed.
#pragma once

#include "kvxapi/framework/kvx_object.h"

namespace kvx::api {

class KvxKernelObject : public KvxObject {
  public:
    explicit KvxKernelObject(HANDLE heap = nullptr) : KvxObject(heap) {}
    ~KvxKernelObject() override;

    // Closes a non-null handle (KVXERR_SYSTEM when that fails); the handle is null afterwards.
    virtual bool close();
    // Takes ownership of handle; a handle held before is closed first.
    virtual void attach(HANDLE handle);
    // Gives up the handle without closing it.
    virtual HANDLE detach();
    // Waits until the object is signalled. A null handle counts as signalled. Records
    // KVXERR_TIMEOUT, KVXERR_ABANDONED or KVXERR_SYSTEM.
    virtual bool wait(DWORD milliseconds);

    HANDLE handle() const { return handle_; }
    bool isOpen() const { return handle_ != nullptr; }

  protected:
    // Closes the handle without virtual dispatch (usable from destructors).
    bool closeHandle();

  private:
    HANDLE handle_ = nullptr;
};

// Maps the result of a wait on one object: success, or the recorded failure.
bool mapWaitResult(DWORD result);

}  // namespace kvx::api
