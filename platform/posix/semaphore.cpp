#include <memory>

#include "platform/posix/object_names.h"
#include "platform/posix/wait_core.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

class SemaphoreObject : public Waitable {
  public:
    SemaphoreObject(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}
    bool signalledFor(DWORD) const override { return count_ > 0; }
    bool acquire(DWORD, ThreadState*) override {
        --count_;
        return false;
    }
    // False when the count would pass the maximum.
    bool release(LONG amount, LONG* previous) {
        if (amount > maximum_ - count_) return false;
        if (previous != nullptr) *previous = count_;
        count_ += amount;
        offerToWaiters();
        return true;
    }

  private:
    LONG count_;
    const LONG maximum_;
};

}  // namespace
}  // namespace kvx::platform

using kvx::platform::InternalSection;
using kvx::platform::SemaphoreObject;

extern "C" HANDLE CreateSemaphoreA(LPVOID, LONG initialCount, LONG maximumCount, LPCSTR name) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InternalSection section;
    bool existed = false;
    return kvx::platform::createNamedHandle<SemaphoreObject>(
        name, [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); },
        &existed);
}

extern "C" HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) {
    InternalSection section;
    return kvx::platform::openNamedHandle<SemaphoreObject>(name);
}

extern "C" BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
    if (releaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InternalSection section;
    auto semaphore = kvx::platform::lookupHandleAs<SemaphoreObject>(handle);
    if (!semaphore) return FALSE;
    kvx::platform::KernelLock kernel;
    if (!semaphore->release(releaseCount, previousCount)) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    return TRUE;
}
