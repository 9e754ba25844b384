#include "kvxapi/framework/thread.h"

#if defined(_WIN32)
#include <process.h>
#endif

#include <chrono>
#include <new>

#include "kvxapi/kvxapi.h"

namespace kvx::api {
namespace {

// The reference a running thread holds on its object.
struct ThreadStart {
    std::shared_ptr<KvxThread> self;
};

thread_local bool tSuspendable = false;

// Tries that only yield the processor before tries that sleep a little.
constexpr unsigned kYieldingTries = 64;

}  // namespace

bool isSuspendableThread() {
    return tSuspendable;
}

DWORD waitForAnyObject(DWORD count, const HANDLE* handles, DWORD milliseconds) {
    if (!tSuspendable || milliseconds == 0) {
        return WaitForMultipleObjects(count, handles, FALSE, milliseconds);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (unsigned tries = 0;; ++tries) {
        DWORD result = WaitForMultipleObjects(count, handles, FALSE, 0);
        if (result != WAIT_TIMEOUT) return result;
        if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) {
            return WAIT_TIMEOUT;
        }
        Sleep(tries < kYieldingTries ? 0 : 1);
    }
}

unsigned WINAPI KvxThread::entry(void* argument) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    KvxThread* self = start->self.get();
    tSuspendable = true;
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
