#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "platform/posix/message_queue.h"
#include "platform/posix/test_point.h"
#include "platform/posix/thread_object.h"
#include "platform/win32.h"

namespace kvx::platform {

void ThreadObject::finishLocked(DWORD code, std::vector<std::shared_ptr<KernelObject>>& released,
                                std::shared_ptr<MessageQueue>& releasedQueue) {
    if (finished_) return;
    if (state != nullptr) {
        releaseThreadResourcesLocked(*state, released, releasedQueue);
        state->record = nullptr;
        state = nullptr;
    } else {
        dropQueueOfThreadLocked(id_, releasedQueue);
    }
    exitCode = code;
    finished_ = true;
    offerToWaiters();
}

namespace {

// How long SuspendThread and TerminateThread wait for the target to take the signal. A thread
// normally takes it at once; one that blocks the signal, or (under a sanitizer that delivers
// signals only at its own hooks) one that computes without calling out, may not.
constexpr auto kSignalAckLimit = std::chrono::seconds(2);

// Waits until the thread is parked, parks on leaving the layer, or is gone.
void awaitParked(ThreadObject& thread) {
    SuspendControl& control = thread.control();
    const auto deadline = std::chrono::steady_clock::now() + kSignalAckLimit;
    for (;;) {
        if (control.parked.load() != 0 || control.deferred.load() != 0) return;
        {
            KernelLock kernel;
            if (thread.exiting || (control.count.load() <= 0 && control.frozen.load() == 0)) return;
        }
        if (std::chrono::steady_clock::now() >= deadline) return;
        struct timespec pause = {0, 100 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Under the kernel lock: the thread cannot run its own code again - it is parked, inside this
// layer with a park pending (and, being frozen, takes nothing more there), ending, or it
// never started.
bool stoppedLocked(ThreadObject& thread) {
    const SuspendControl& control = thread.control();
    return thread.finished_ || thread.exiting || !thread.started || control.parked.load() != 0 ||
           control.deferred.load() != 0;
}

// A terminated thread that has not taken the signal in time (it blocks it, or runs where a
// sanitizer holds signals back) is finished by a helper once it stops; until then its handle
// stays unsignalled and its mutexes stay its own, as they would on Windows while the
// termination is under way.
void finishOnceStopped(const std::shared_ptr<ThreadObject>& thread, DWORD code) {
    auto finisher = [thread, code] {
        for (;;) {
            {
                std::vector<std::shared_ptr<KernelObject>> released;
                std::shared_ptr<MessageQueue> releasedQueue;
                KernelLock kernel;
                if (stoppedLocked(*thread)) {
                    thread->finishLocked(code, released, releasedQueue);
                    return;
                }
            }
            struct timespec pause = {0, 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    };
    try {
        std::thread(finisher).detach();
    } catch (const std::exception&) {
        // No thread to spare: finish now, as the only alternative is never to.
        std::vector<std::shared_ptr<KernelObject>> released;
        std::shared_ptr<MessageQueue> releasedQueue;
        KernelLock kernel;
        thread->finishLocked(code, released, releasedQueue);
    }
}

// The thread's last steps in the layer: after its own code returned or ExitThread unwound it,
// or when it was terminated before it ever ran.
void endThread(ThreadObject& thread, DWORD code) {
    bindSuspendControl(nullptr);
    std::vector<std::shared_ptr<KernelObject>> released;
    std::shared_ptr<MessageQueue> releasedQueue;
    KernelLock kernel;
    thread.exiting = true;
    if (thread.control().frozen.load() != 0) code = thread.terminateCode;
    thread.finishLocked(code, released, releasedQueue);
}

struct EndGuard {
    ThreadObject& thread;
    bool returned = false;
    DWORD code = 0;
    // Also runs while ExitThread unwinds the stack.
    ~EndGuard() {
        DWORD result = code;
        if (!returned) {
            KernelLock kernel;
            result = thread.exitRequested ? thread.exitRequest : 0;
        }
        endThread(thread, result);
    }
};

void* threadMain(void* argument) {
    std::shared_ptr<ThreadObject> thread;
    {
        std::unique_ptr<std::shared_ptr<ThreadObject>> start(
            static_cast<std::shared_ptr<ThreadObject>*>(argument));
        thread = std::move(*start);
    }
    setCurrentThreadId(thread->id());
    ThreadState& state = currentThreadState();
    for (;;) {
        if (!waitForStart(thread->control())) {
            endThread(*thread, 0);
            return nullptr;
        }
        KernelLock kernel;
        if (thread->control().frozen.load() != 0) {
            kernel.lock.unlock();
            endThread(*thread, 0);
            return nullptr;
        }
        if (thread->control().count.load() > 0) continue;  // suspended again meanwhile
        thread->pthread = pthread_self();
        thread->started = true;
        thread->state = &state;
        state.record = thread.get();
        // Bound from here on: a suspend request from now is signalled, and one that comes
        // before the binding is seen when this section is left.
        bindSuspendControl(&thread->control());
        break;
    }
    EndGuard guard{*thread};
    guard.code = thread->start()(thread->parameter());
    guard.returned = true;
    return nullptr;
}

HANDLE startThread(SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                   DWORD* threadId) {
    if (start == nullptr ||
        (flags & ~(CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InternalSection section;
    installSuspendHandler();
    std::shared_ptr<ThreadObject> thread;
    std::unique_ptr<std::shared_ptr<ThreadObject>> startBlock;
    try {
        thread = std::make_shared<ThreadObject>(allocateThreadId(), start, parameter);
        startBlock = std::make_unique<std::shared_ptr<ThreadObject>>(thread);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((flags & CREATE_SUSPENDED) != 0) thread->control().count.store(1);
    {
        // The queue exists before the creator learns the id, so that posting to the new
        // thread right away does not fail.
        KernelLock kernel;
        if (!registerQueueLocked(thread->id())) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    HANDLE handle = registerHandle(thread);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int rc = 0;
    if (stackSize != 0) {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t minimum = static_cast<size_t>(PTHREAD_STACK_MIN);
        size_t size = stackSize < minimum ? minimum : stackSize;
        if (size > SIZE_MAX - page) {
            rc = EINVAL;
        } else {
            size = (size + page - 1) / page * page;
            rc = pthread_attr_setstacksize(&attributes, size);
        }
    }
    if (rc == 0 && handle != nullptr) {
        pthread_t created;
        rc = pthread_create(&created, &attributes, threadMain, startBlock.get());
    }
    pthread_attr_destroy(&attributes);
    if (handle == nullptr || rc != 0) {
        std::shared_ptr<MessageQueue> releasedQueue;
        {
            KernelLock kernel;
            dropQueueOfThreadLocked(thread->id(), releasedQueue);
        }
        if (handle != nullptr) CloseHandle(handle);
        SetLastError(rc == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    startBlock.release();  // the thread owns it now
    if (threadId != nullptr) *threadId = thread->id();
    return handle;
}

}  // namespace
}  // namespace kvx::platform

using kvx::platform::InternalSection;
using kvx::platform::KernelLock;
using kvx::platform::ThreadObject;

extern "C" HANDLE CreateThread(LPVOID, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD flags, LPDWORD threadId) {
    return kvx::platform::startThread(stackSize, start, parameter, flags, threadId);
}

extern "C" uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned(WINAPI* start)(void*),
                                    void* parameter, unsigned flags, unsigned* threadId) {
    static_assert(sizeof(unsigned) == sizeof(DWORD), "thread results are 32-bit");
    DWORD id = 0;
    HANDLE handle = kvx::platform::startThread(
        stackSize, reinterpret_cast<LPTHREAD_START_ROUTINE>(start), parameter, flags, &id);
    if (handle == nullptr) {
        errno = GetLastError() == ERROR_INVALID_PARAMETER ? EINVAL : EAGAIN;
        return 0;
    }
    if (threadId != nullptr) *threadId = id;
    return reinterpret_cast<uintptr_t>(handle);
}

extern "C" void _endthreadex(unsigned exitCode) {
    ExitThread(exitCode);
}

extern "C" void ExitThread(DWORD exitCode) {
    {
        KernelLock kernel;
        ThreadObject* thread = kvx::platform::currentThreadState().record;
        if (thread != nullptr) {
            thread->exitRequested = true;
            thread->exitRequest = exitCode;
        }
    }
    // Threads of other origin end too; their state is released by its thread-local destructor.
    pthread_exit(nullptr);
}

extern "C" DWORD SuspendThread(HANDLE handle) {
    InternalSection section;
    auto thread = kvx::platform::lookupHandleAs<ThreadObject>(handle);
    if (!thread) return static_cast<DWORD>(-1);
    kvx::platform::testPoint("suspend-signal");
    int previous;
    bool awaitAck = false;
    {
        KernelLock kernel;
        auto& control = thread->control();
        if (thread->finished_) {
            SetLastError(ERROR_ACCESS_DENIED);
            return static_cast<DWORD>(-1);
        }
        previous = control.count.load();
        if (previous >= MAXIMUM_SUSPEND_COUNT) {
            SetLastError(ERROR_SIGNAL_REFUSED);
            return static_cast<DWORD>(-1);
        }
        control.count.store(previous + 1);
        if (previous == 0 && thread->started && !thread->exiting) {
            // Suspending oneself: the handler only notes it (this is an internal section),
            // and the thread parks when it leaves SuspendThread.
            pthread_kill(thread->pthread, kvx::platform::suspendSignal());
            awaitAck = thread->id() != kvx::platform::currentThreadState().id;
        }
    }
    if (awaitAck) kvx::platform::awaitParked(*thread);
    return static_cast<DWORD>(previous);
}

extern "C" DWORD ResumeThread(HANDLE handle) {
    InternalSection section;
    auto thread = kvx::platform::lookupHandleAs<ThreadObject>(handle);
    if (!thread) return static_cast<DWORD>(-1);
    KernelLock kernel;
    auto& control = thread->control();
    int previous = control.count.load();
    if (previous > 0) {
        control.count.store(previous - 1);
        if (previous == 1) {
            // What was held back from a wait of the thread while it was suspended is offered
            // to it now.
            kvx::platform::ThreadState* state = thread->state;
            kvx::platform::Waiter* waiter = state != nullptr ? state->activeWaiter : nullptr;
            if (waiter != nullptr && !waiter->done && kvx::platform::trySatisfy(*waiter)) {
                waiter->wake.notify_one();
            }
            kvx::platform::wakeParked(control);
        }
    }
    return static_cast<DWORD>(previous);
}

extern "C" BOOL TerminateThread(HANDLE handle, DWORD exitCode) {
    InternalSection section;
    auto thread = kvx::platform::lookupHandleAs<ThreadObject>(handle);
    if (!thread) return FALSE;
    std::vector<std::shared_ptr<kvx::platform::KernelObject>> released;
    std::shared_ptr<kvx::platform::MessageQueue> releasedQueue;
    bool awaitFreeze = false;
    {
        KernelLock kernel;
        auto& control = thread->control();
        if (thread->finished_ || control.frozen.load() != 0) return TRUE;
        control.frozen.store(1);
        thread->terminateCode = exitCode;
        kvx::platform::ThreadState* state = thread->state;
        if (state != nullptr) {
            state->frozen = true;
            if (state->activeWaiter != nullptr) {
                // Blocked in a wait: end the wait (taking nothing); the thread freezes on its
                // way out.
                kvx::platform::Waiter* waiter = state->activeWaiter;
                kvx::platform::finishWaiter(*waiter, WAIT_FAILED);
                waiter->wake.notify_one();
            }
        }
        kvx::platform::wakeParked(control);  // a thread not yet started ends at once
        if (thread->started && !thread->exiting) {
            pthread_kill(thread->pthread, kvx::platform::suspendSignal());
            awaitFreeze = thread->id() != kvx::platform::currentThreadState().id;
        }
        if (!awaitFreeze) thread->finishLocked(exitCode, released, releasedQueue);
    }
    if (awaitFreeze) {
        // Only once the thread can no longer run its own code are its mutexes handed on and
        // its end announced, so that nobody takes over what it holds while it still runs.
        kvx::platform::awaitParked(*thread);
        KernelLock kernel;
        if (kvx::platform::stoppedLocked(*thread)) {
            thread->finishLocked(exitCode, released, releasedQueue);
        } else {
            kernel.lock.unlock();
            kvx::platform::finishOnceStopped(thread, exitCode);
        }
    }
    return TRUE;
}

extern "C" BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InternalSection section;
    auto thread = kvx::platform::lookupHandleAs<ThreadObject>(handle);
    if (!thread) return FALSE;
    KernelLock kernel;
    *exitCode = thread->finished_ ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

extern "C" void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;) pause();
    }
    struct timespec remaining = {static_cast<time_t>(milliseconds / 1000),
                                 static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
    }
}
