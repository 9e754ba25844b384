#include "kvxapi/framework/private_heap.h"

#include "kvxapi/kvxapi.h"

namespace kvx::api {

KvxPrivateHeap::~KvxPrivateHeap() {
    destroyHeap();
}

HANDLE KvxPrivateHeap::heap() const {
    return isOpen() ? handle() : GetProcessHeap();
}

bool KvxPrivateHeap::destroyHeap() {
    HANDLE heap = detach();
    if (heap == nullptr || heap == GetProcessHeap()) return true;
    if (!HeapDestroy(heap)) return fail(KVXERR_SYSTEM);
    return true;
}

bool KvxPrivateHeap::close() {
    return destroyHeap();
}

bool KvxPrivateHeap::wait(DWORD /*milliseconds*/) {
    return fail(KVXERR_INVALHANDLE);
}

bool KvxPrivateHeap::create(DWORD options, SIZE_T initialSize, SIZE_T maximumSize) {
    destroyHeap();
    HANDLE heap = HeapCreate(options, initialSize, maximumSize);
    if (heap == nullptr) return fail(KVXERR_NOMEM);
    attach(heap);
    return true;
}

}  // namespace kvx::api
