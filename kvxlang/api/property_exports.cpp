// Properties of a handle and the reset of its reading state.
#include "kvxlang/api/handle.h"

using namespace kvxlang;

extern "C" {

LNG2_API int32_t LNG2_getProperty(LNG2_HANDLE handle, int32_t id, int32_t* value) {
    if (handle == nullptr) return LNG2RET_INIT;
    if (value == nullptr) return LNG2RET_INVALPARAM;
    HandleLockGuard guard(handle->lock);
    if (!handle->initialised) return LNG2RET_INIT;
    return handle->properties.get(id, value) ? 0 : LNG2RET_INVALPARAM;
}

LNG2_API int32_t LNG2_setProperty(LNG2_HANDLE handle, int32_t id, int32_t value) {
    if (handle == nullptr) return LNG2RET_INIT;
    HandleLockGuard guard(handle->lock);
    if (!handle->initialised) return LNG2RET_INIT;
    if (handle->analysing) return LNG2RET_ANALYZING;
    return handle->properties.set(id, value) ? 0 : LNG2RET_INVALPARAM;
}

LNG2_API int32_t LNG2_reset(LNG2_HANDLE handle) {
    if (handle == nullptr) return LNG2RET_INIT;
    HandleLockGuard guard(handle->lock);
    if (!handle->initialised) return LNG2RET_INIT;
    if (handle->analysing) return LNG2RET_ANALYZING;
    handle->properties.resetReadingModes();
    handle->carried.clear();
    return 0;
}

}  // extern "C"
