#include <memory>

#include "platform/posix/object_names.h"
#include "platform/posix/wait_core.h"
#include "platform/win32.h"

using kvx::platform::InternalSection;
using kvx::platform::KernelLock;
using kvx::platform::MutexObject;

extern "C" HANDLE CreateMutexA(LPVOID, BOOL initialOwner, LPCSTR name) {
    InternalSection section;
    bool existed = false;
    HANDLE handle = kvx::platform::createNamedHandle<MutexObject>(
        name, [] { return std::make_shared<MutexObject>(); }, &existed);
    // The creator takes ownership of a new mutex only; an existing one is merely opened.
    if (handle != nullptr && initialOwner != FALSE && !existed) {
        auto mutex = kvx::platform::lookupHandleAs<MutexObject>(handle);
        KernelLock kernel;
        kvx::platform::ThreadState& self = kvx::platform::currentThreadState();
        if (mutex) mutex->acquire(self.id, &self);
        SetLastError(ERROR_SUCCESS);
    }
    return handle;
}

extern "C" HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
    InternalSection section;
    return kvx::platform::openNamedHandle<MutexObject>(name);
}

extern "C" BOOL ReleaseMutex(HANDLE handle) {
    InternalSection section;
    std::shared_ptr<MutexObject> mutex = kvx::platform::lookupHandleAs<MutexObject>(handle);
    if (!mutex) return FALSE;
    KernelLock kernel;
    kvx::platform::ThreadState& self = kvx::platform::currentThreadState();
    if (!mutex->release(self.id, &self)) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
