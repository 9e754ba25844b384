// The lock of a handle: a critical section, re-entrant within one thread.
#pragma once

#include "platform/win32.h"

namespace kvxlang {

class HandleLock {
  public:
    HandleLock() { InitializeCriticalSection(&section_); }
    ~HandleLock() { DeleteCriticalSection(&section_); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    void enter() { EnterCriticalSection(&section_); }
    void leave() { LeaveCriticalSection(&section_); }

  private:
    CRITICAL_SECTION section_;
};

// Holds a handle's lock for the life of one entry point.
class HandleLockGuard {
  public:
    explicit HandleLockGuard(HandleLock& lock) : lock_(lock) { lock_.enter(); }
    ~HandleLockGuard() { lock_.leave(); }
    HandleLockGuard(const HandleLockGuard&) = delete;
    HandleLockGuard& operator=(const HandleLockGuard&) = delete;

  private:
    HandleLock& lock_;
};

}  // namespace kvxlang
