#include <memory>

#include "platform/posix/object_names.h"
#include "platform/posix/wait_core.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

class EventObject : public Waitable {
  public:
    EventObject(bool manualReset, bool signalled)
        : manualReset_(manualReset), signalled_(signalled) {}
    bool signalledFor(DWORD) const override { return signalled_; }
    bool acquire(DWORD, ThreadState*) override {
        if (!manualReset_) signalled_ = false;
        return false;
    }
    void set() {
        signalled_ = true;
        offerToWaiters();
    }
    void reset() { signalled_ = false; }
    void pulse() {
        set();
        signalled_ = false;
    }

  private:
    const bool manualReset_;
    bool signalled_;
};

template <class Operation>
BOOL withEvent(HANDLE handle, Operation operation) {
    InternalSection section;
    std::shared_ptr<EventObject> event = lookupHandleAs<EventObject>(handle);
    if (!event) return FALSE;
    KernelLock kernel;
    operation(*event);
    return TRUE;
}

}  // namespace
}  // namespace kvx::platform

using kvx::platform::EventObject;

// Named events are known within the process only.
extern "C" HANDLE CreateEventA(LPVOID, BOOL manualReset, BOOL initialState, LPCSTR name) {
    kvx::platform::InternalSection section;
    bool existed = false;
    return kvx::platform::createNamedHandle<EventObject>(
        name,
        [&](const std::string&, bool, bool*, DWORD*) {
            return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
        },
        &existed);
}

extern "C" HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
    kvx::platform::InternalSection section;
    return kvx::platform::openNamedHandle<EventObject>(name, nullptr);
}

extern "C" BOOL SetEvent(HANDLE event) {
    return kvx::platform::withEvent(event, [](EventObject& e) { e.set(); });
}

extern "C" BOOL ResetEvent(HANDLE event) {
    return kvx::platform::withEvent(event, [](EventObject& e) { e.reset(); });
}

extern "C" BOOL PulseEvent(HANDLE event) {
    return kvx::platform::withEvent(event, [](EventObject& e) { e.pulse(); });
}
