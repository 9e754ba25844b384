#include "kvxapi/framework/kernel_object.h"

#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {

KvxKernelObject::~KvxKernelObject() {
    closeHandle();
}

bool KvxKernelObject::closeHandle() {
    if (handle_ == nullptr) return true;
    HANDLE handle = handle_;
    handle_ = nullptr;
    if (!CloseHandle(handle)) return fail(KVXERR_SYSTEM);
    return true;
}

bool KvxKernelObject::close() {
    return closeHandle();
}

void KvxKernelObject::attach(HANDLE handle) {
    if (handle_ != nullptr && handle != handle_) close();
    handle_ = handle;
}

HANDLE KvxKernelObject::detach() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
}

bool KvxKernelObject::wait(DWORD milliseconds) {
    if (handle_ == nullptr) return true;
    return mapWaitResult(WaitForSingleObject(handle_, milliseconds));
}

bool mapWaitResult(DWORD result) {
    switch (result) {
        case WAIT_OBJECT_0:
            return true;
        case WAIT_ABANDONED:
            recordError(KVXERR_ABANDONED);
            return false;
        case WAIT_TIMEOUT:
            recordError(KVXERR_TIMEOUT);
            return false;
        default:
            recordError(KVXERR_SYSTEM);
            return false;
    }
}

}  // namespace kvx::api
