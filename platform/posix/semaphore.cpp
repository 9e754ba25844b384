/*
 * Implements Win32 semaphores as Waitable objects: an unnamed one keeps its count in count_, and a
 * named one keeps it in a SharedSync reached by other processes. For a named semaphore,
 * signalledFor takes a count out of the shared state and holds it as a reservation. acquire then
 * keeps that count, and unreserve hands it back. CreateSemaphoreA and OpenSemaphoreA pass
 * semaphoreMaker to the named-handle helpers, and ReleaseSemaphore adds counts and then offers
 * them to waiters.
 */
#include <memory>

#include "platform/posix/object_names.h"
#include "platform/posix/shared_sync.h"
#include "platform/posix/wait_core.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

// A semaphore's count lives here, or - for a named semaphore - with the other processes.
class SemaphoreObject : public Waitable {
  public:
    SemaphoreObject(LONG count, LONG maximum, std::unique_ptr<SharedSync> shared = nullptr)
        : count_(count), maximum_(maximum), shared_(std::move(shared)) {}
    // signalledFor is const yet may take a shared count, which is why reserved_ is mutable. A
    // second call while a count is reserved returns true without taking another.
    bool signalledFor(DWORD) const override {
        if (!shared_) return count_ > 0;
        if (!reserved_) reserved_ = shared_->tryTakeCount();
        return reserved_;
    }
    bool acquire(DWORD, ThreadState*) override {
        if (shared_) {
            reserved_ = false;
        } else {
            --count_;
        }
        return false;
    }
    void unreserve() override {
        if (!reserved_) return;
        shared_->returnCount();
        reserved_ = false;
    }
    bool crossProcess() const override { return shared_ != nullptr; }
    // False when the count would pass the maximum.
    bool release(LONG amount, LONG* previous) {
        if (shared_) {
            if (!shared_->addCounts(amount, previous)) return false;
        } else {
            // Comparing against maximum_ - count_ keeps count_ + amount from overflowing. With
            // maximum 5 and count 3, releasing 3 fails because 3 > 2, and the count stays 3.
            if (amount > maximum_ - count_) return false;
            if (previous != nullptr) *previous = count_;
            count_ += amount;
        }
        offerToWaiters();
        return true;
    }

  private:
    LONG count_;
    const LONG maximum_;
    std::unique_ptr<SharedSync> shared_;
    // A count taken from the other processes by signalledFor, not yet acquired by a thread.
    mutable bool reserved_ = false;
};

NamedMaker<SemaphoreObject> semaphoreMaker(LONG initialCount, LONG maximumCount) {
    return [=](const std::string& name, bool create, bool* existed,
               DWORD* error) -> std::shared_ptr<SemaphoreObject> {
        // An empty name gives a semaphore local to the process, holding the requested initial
        // count.
        if (name.empty()) return std::make_shared<SemaphoreObject>(initialCount, maximumCount);
        std::unique_ptr<SharedSync> shared;
        *error =
            SharedSync::openSemaphore(name, create, initialCount, maximumCount, &shared, existed);
        if (*error != ERROR_SUCCESS) return nullptr;
        // The local count_ stays 0 here, because a named semaphore's count is only reached through
        // shared_.
        return std::make_shared<SemaphoreObject>(0, maximumCount, std::move(shared));
    };
}

}  // namespace
}  // namespace kvx::platform

using kvx::platform::InternalSection;
using kvx::platform::SemaphoreObject;

extern "C" HANDLE CreateSemaphoreA(LPVOID, LONG initialCount, LONG maximumCount, LPCSTR name) {
    // For example, an initial count of 3 with a maximum of 2 is refused, and so is a maximum of 0.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InternalSection section;
    bool existed = false;
    return kvx::platform::createNamedHandle<SemaphoreObject>(
        name, kvx::platform::semaphoreMaker(initialCount, maximumCount), &existed);
}

extern "C" HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) {
    InternalSection section;
    return kvx::platform::openNamedHandle<SemaphoreObject>(name,
                                                           kvx::platform::semaphoreMaker(1, 1));
}

extern "C" BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
    // Zero and negative amounts are refused before any handle lookup.
    if (releaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InternalSection section;
    auto semaphore = kvx::platform::lookupHandleAs<SemaphoreObject>(handle);
    if (!semaphore) return FALSE;
    kvx::platform::KernelLock kernel;
    // In the local case a refused release leaves both the count and *previousCount untouched.
    if (!semaphore->release(releaseCount, previousCount)) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    return TRUE;
}
