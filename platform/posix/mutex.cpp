#include <memory>

#include "platform/posix/object_names.h"
#include "platform/posix/shared_sync.h"
#include "platform/posix/wait_core.h"
#include "platform/win32.h"

using kvx::platform::InternalSection;
using kvx::platform::KernelLock;
using kvx::platform::MutexObject;
using kvx::platform::SharedSync;

namespace {

// An unnamed mutex is the process's own; a named one is shared with the user's processes.
// `owner` takes a mutex that is new everywhere; one that exists is merely opened.
kvx::platform::NamedMaker<MutexObject> mutexMaker(DWORD owner) {
    return [owner](const std::string& name, bool create, bool* existed,
                   DWORD* error) -> std::shared_ptr<MutexObject> {
        if (name.empty()) return std::make_shared<MutexObject>(owner);
        std::unique_ptr<SharedSync> shared;
        *error = SharedSync::openMutex(name, create, owner != 0, &shared, existed);
        if (*error != ERROR_SUCCESS) return nullptr;
        return std::make_shared<MutexObject>(*existed ? 0 : owner, std::move(shared));
    };
}

}  // namespace

extern "C" HANDLE CreateMutexA(LPVOID, BOOL initialOwner, LPCSTR name) {
    InternalSection section;
    kvx::platform::ThreadState& self = kvx::platform::currentThreadState();
    const DWORD owner = initialOwner != FALSE ? self.id : 0;
    bool existed = false;
    // The creator owns a new mutex from the start; an existing one is merely opened.
    HANDLE handle =
        kvx::platform::createNamedHandle<MutexObject>(name, mutexMaker(owner), &existed);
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
    return kvx::platform::openNamedHandle<MutexObject>(name, mutexMaker(0));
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
