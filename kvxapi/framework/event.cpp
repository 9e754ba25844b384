#include "kvxapi/framework/event.h"

#include "kvxapi/kvxapi.h"

namespace kvx::api {

bool KvxEvent::create(bool manualReset, bool initialState) {
    HANDLE event =
        CreateEventA(nullptr, manualReset ? TRUE : FALSE, initialState ? TRUE : FALSE, nullptr);
    if (event == nullptr) return fail(KVXERR_CREATEOBJECT);
    attach(event);
    return true;
}

bool KvxEvent::set() {
    if (!isOpen() || !SetEvent(handle())) return fail(KVXERR_SYSTEM);
    return true;
}

bool KvxEvent::reset() {
    if (!isOpen() || !ResetEvent(handle())) return fail(KVXERR_SYSTEM);
    return true;
}

bool KvxEvent::pulse() {
    if (!isOpen() || !PulseEvent(handle())) return fail(KVXERR_SYSTEM);
    return true;
}

bool KvxEvent::isSet() {
    return isOpen() && WaitForSingleObject(handle(), 0) == WAIT_OBJECT_0;
}

}  // namespace kvx::api
