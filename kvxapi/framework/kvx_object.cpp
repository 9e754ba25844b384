#include "kvxapi/framework/kvx_object.h"

#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {

HANDLE KvxObject::heap() const {
    return heap_ != nullptr ? heap_ : GetProcessHeap();
}

void* KvxObject::alloc(size_t bytes, DWORD flags) {
    void* block = HeapAlloc(heap(), flags, bytes);
    if (block == nullptr) recordError(KVXERR_NOMEM);
    return block;
}

void* KvxObject::realloc(void* block, size_t bytes, DWORD flags) {
    if (block == nullptr) return alloc(bytes, flags);
    void* grown = HeapReAlloc(heap(), flags, block, bytes);
    if (grown == nullptr) recordError(KVXERR_NOMEM);
    return grown;
}

bool KvxObject::free(void* block) {
    if (block == nullptr) return true;
    if (!HeapFree(heap(), 0, block)) return fail(KVXERR_SYSTEM);
    return true;
}

bool KvxObject::fail(uint32_t code) {
    recordError(code);
    return false;
}

}  // namespace kvx::api
