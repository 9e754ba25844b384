#include "kvxapi/framework/mutex.h"

#include "kvxapi/kvxapi.h"

namespace kvx::api {

bool KvxMutex::create(bool initialOwner) {
    HANDLE mutex = CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, nullptr);
    if (mutex == nullptr) return fail(KVXERR_CREATEOBJECT);
    attach(mutex);
    return true;
}

bool KvxMutex::release() {
    if (!isOpen() || !ReleaseMutex(handle())) return fail(KVXERR_SYSTEM);
    return true;
}

}  // namespace kvx::api
