// KvxEvent: an unnamed event object.
#pragma once

#include "kvxapi/framework/kernel_object.h"

namespace kvx::api {

class KvxEvent : public KvxKernelObject {
  public:
    KvxEvent() = default;

    // Creates the event (an event held before is closed); KVXERR_CREATEOBJECT on failure.
    bool create(bool manualReset, bool initialState);
    // Each records KVXERR_SYSTEM on failure (also when the event was never created).
    bool set();
    bool reset();
    bool pulse();
    // Polls without waiting. On an auto-reset event a signal found is consumed.
    bool isSet();
};

}  // namespace kvx::api
