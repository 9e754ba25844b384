#include <memory>

#include "platform/posix/object_names.h"
#include "platform/posix/wait_core.h"
#include "platform/win32.h"

using kvx::platform::InternalSection;
using kvx::platform::KernelLock;
using kvx::platform::MutexObject;

extern "C" HANDLE CreateMutexA(LPVOID, BOOL initialOwner, LPCSTR name) {
    InternalSection section;
    kvx::platform::ThreadState& self = kvx::platform::currentThreadState();
    const DWORD owner = initialOwner != FALSE ? self.id : 0;
    bool existed = false;
    // The creator owns a new mutex from the start; an existing one is merely opened.
    HANDLE handle = kvx::platform::createNamedHandle<MutexObject>(
        name, [owner] { return std::make_shared<MutexObject>(owner); }, &existed);
    if (handle != nullptr && owner != 0 && !existed) {
        auto mutex = kvx::platform::lookupHandleAs<MutexObject>(handle);
        KernelLock kernel;
        // A thread terminated meanwhile owns nothing: its mutexes have been abandoned.
        if (mutex && self.frozen) {
            mutex->abandon();
        } else if (mutex) {
            mutex->noteOwner(self);
        }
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
