#include "kvxapi/framework/thread.h"

#if defined(_WIN32)
#include <process.h>
#endif

#include <new>

#include "kvxapi/kvxapi.h"

namespace kvx::api {
namespace {

// The reference a running thread holds on its object.
struct ThreadStart {
    std::shared_ptr<KvxThread> self;
};

}  // namespace

unsigned WINAPI KvxThread::entry(void* argument) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    KvxThread* self = start->self.get();
    self->threadId_.store(GetCurrentThreadId(), std::memory_order_release);
    unsigned result = self->run();
    // Dropping the reference may destroy the object, here on its own thread.
    start.reset();
    return result;
}

bool KvxThread::isRunning() {
    if (!isOpen()) return false;
    DWORD code = 0;
    return GetExitCodeThread(handle(), &code) && code == STILL_ACTIVE;
}

bool KvxThread::isCurrentThread() const {
    DWORD id = threadId();
    return id != 0 && id == GetCurrentThreadId();
}

bool KvxThread::start(DWORD creationFlags, unsigned stackSize, void* security) {
    if (isRunning()) return fail(KVXERR_BUSY);
    closeHandle();
    std::shared_ptr<KvxThread> self = weak_from_this().lock();
    if (!self) return fail(KVXERR_CREATEOBJECT);
    std::unique_ptr<ThreadStart> start(new (std::nothrow) ThreadStart{std::move(self)});
    if (!start) return fail(KVXERR_NOMEM);
    unsigned id = 0;
    uintptr_t thread =
        _beginthreadex(security, stackSize, &KvxThread::entry, start.get(), creationFlags, &id);
    if (thread == 0) return fail(KVXERR_CREATEOBJECT);
    start.release();  // the thread owns it now
    attach(reinterpret_cast<HANDLE>(thread));
    threadId_.store(id, std::memory_order_release);
    return true;
}

bool KvxThread::resume() {
    if (!isOpen() || ResumeThread(handle()) == static_cast<DWORD>(-1)) return fail(KVXERR_SYSTEM);
    return true;
}

bool KvxThread::suspend() {
    if (!isOpen() || SuspendThread(handle()) == static_cast<DWORD>(-1)) return fail(KVXERR_SYSTEM);
    return true;
}

void KvxThread::abandon() {
    // The id is kept: the thread given up is still this object's thread, and operations
    // that must not run on it keep recognising it.
    closeHandle();
}

}  // namespace kvx::api
