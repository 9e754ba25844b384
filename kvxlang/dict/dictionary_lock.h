// The cross-process reader/writer lock of one dictionary, built from a named mutex and a
// named semaphore of 1,024 counts. Lookups take it shared, word changes exclusive; a writer
// waits until the last reader has gone, and no reader starts while a writer holds the mutex.
//
// A lock lives for one operation on one thread: set up, acquire, the operation, release.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace kvxlang {

class DictionaryLock {
  public:
    enum Mode : uint8_t { kNone = 0, kShared = 2, kExclusive = 3 };

    // At most this many readers hold the lock at once; a further reader waits.
    static constexpr LONG kMaxReaders = 1024;

    DictionaryLock() = default;
    ~DictionaryLock();
    DictionaryLock(const DictionaryLock&) = delete;
    DictionaryLock& operator=(const DictionaryLock&) = delete;

    // Names the lock after a dictionary's full path and creates (or opens) its mutex.
    // LNG2RET_INVALPARAM for a bad mode, an empty name or a lock already set up;
    // LNG2RET_NOMEM when the mutex cannot be created.
    int32_t setup(Mode mode, const std::string& fullPath);

    // Waits without time limit. LNG2RET_NOMEM when the lock's objects cannot be created or
    // waited on: the operation must not run unguarded. A mutex whose holder died is taken
    // over as it stands.
    int32_t acquire();

    // Gives the lock up; nothing happens when it is not held.
    void release();

    // Releases and closes everything, and forgets the name and mode.
    void destroy();

    bool held() const { return held_; }

  private:
    bool waitForMutex();
    int32_t acquireShared();
    int32_t acquireExclusive();

    HANDLE mutex_ = nullptr;
    bool ownsMutex_ = false;
    HANDLE semaphore_ = nullptr;
    std::string semaphoreName_;
    LONG countsHeld_ = 0;
    Mode mode_ = kNone;
    std::string name_;
    bool held_ = false;
};

// Sets up and acquires a lock for the life of a scope.
class DictionaryLockGuard {
  public:
    DictionaryLockGuard(DictionaryLock::Mode mode, const std::string& fullPath) {
        code_ = lock_.setup(mode, fullPath);
        if (code_ == 0) code_ = lock_.acquire();
    }
    // 0 when the lock is held, else the code that the guarded operation must fail with.
    int32_t code() const { return code_; }

  private:
    DictionaryLock lock_;
    int32_t code_ = 0;
};

}  // namespace kvxlang
