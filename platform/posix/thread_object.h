// The kernel object behind a thread HANDLE.
#pragma once

#include <pthread.h>

#include "platform/posix/suspension.h"
#include "platform/posix/wait_core.h"
#include "platform/thread.h"

namespace kvx::platform {

class ThreadObject : public Waitable {
  public:
    ThreadObject(DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter)
        : id_(id), start_(start), parameter_(parameter) {}

    bool signalledFor(DWORD) const override { return finished_; }
    bool acquire(DWORD, ThreadState*) override { return false; }

    DWORD id() const { return id_; }
    SuspendControl& control() { return control_; }

    // Fields below are guarded by the kernel lock.
    pthread_t pthread{};
    bool started = false;  // past its start-up: running its own code, may be signalled
    bool exiting = false;  // has left its own code and tears down; no more signals
    bool finished_ = false;
    DWORD exitCode = STILL_ACTIVE;
    bool exitRequested = false;    // ExitThread was called ...
    DWORD exitRequest = 0;         // ... with this code
    DWORD terminateCode = 0;       // code given to TerminateThread (control().frozen is set)
    ThreadState* state = nullptr;  // the thread's own state while it lives

    LPTHREAD_START_ROUTINE start() const { return start_; }
    LPVOID parameter() const { return parameter_; }

    // Under the kernel lock: the thread has ended with this code (no-op once ended).
    void finishLocked(DWORD code, std::vector<std::shared_ptr<KernelObject>>& released,
                      std::shared_ptr<MessageQueue>& releasedQueue);

  private:
    const DWORD id_;
    const LPTHREAD_START_ROUTINE start_;
    const LPVOID parameter_;
    SuspendControl control_;
};

}  // namespace kvx::platform
