#include "kvxlang/dict/dictionary_lock.h"

#include "kvxlang/dict/kernel_names.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

namespace {

// A writer polls for the end of the readers at this interval.
constexpr DWORD kWriterPollMs = 1;

bool tookObject(DWORD result) {
    // An abandoned mutex is owned by the waiter all the same: its holder ended inside an
    // operation, and the dictionary is taken over as it stands.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0;
}

}  // namespace

DictionaryLock::~DictionaryLock() {
    destroy();
}

int32_t DictionaryLock::setup(Mode mode, const std::string& fullPath) {
    if ((mode != kShared && mode != kExclusive) || mode_ != kNone || fullPath.empty()) {
        return LNG2RET_INVALPARAM;
    }
    name_ = lockNameOf(fullPath);
    mutex_ = CreateMutexA(nullptr, FALSE, lockMutexNameOf(name_).c_str());
    if (mutex_ == nullptr) {
        name_.clear();
        return LNG2RET_NOMEM;
    }
    semaphoreName_ = lockSemaphoreNameOf(name_);
    mode_ = mode;
    return 0;
}

bool DictionaryLock::waitForMutex() {
    if (!tookObject(WaitForSingleObject(mutex_, INFINITE))) return false;
    ownsMutex_ = true;
    return true;
}

int32_t DictionaryLock::acquireShared() {
    if (!waitForMutex()) return LNG2RET_NOMEM;
    int32_t code = LNG2RET_NOMEM;
    semaphore_ = CreateSemaphoreA(nullptr, kMaxReaders, kMaxReaders, semaphoreName_.c_str());
    if (semaphore_ != nullptr) {
        // The count is taken through a handle opened by name, as any process would.
        HANDLE counted =
            OpenSemaphoreA(SEMAPHORE_MODIFY_STATE | SYNCHRONIZE, FALSE, semaphoreName_.c_str());
        if (counted != nullptr) {
            if (WaitForSingleObject(counted, INFINITE) == WAIT_OBJECT_0) {
                countsHeld_ = 1;
                code = 0;
            }
            CloseHandle(counted);
        }
        if (code != 0) {
            CloseHandle(semaphore_);
            semaphore_ = nullptr;
        }
    }
    ReleaseMutex(mutex_);
    ownsMutex_ = false;
    return code;
}

int32_t DictionaryLock::acquireExclusive() {
    if (!waitForMutex()) return LNG2RET_NOMEM;
    // Readers keep the semaphore open while they hold the lock; it exists exactly as long as
    // one does.
    for (;;) {
        HANDLE readers = OpenSemaphoreA(SYNCHRONIZE, FALSE, semaphoreName_.c_str());
        if (readers == nullptr) break;
        CloseHandle(readers);
        Sleep(kWriterPollMs);
    }
    return 0;
}

int32_t DictionaryLock::acquire() {
    if (mode_ == kNone || mutex_ == nullptr) return LNG2RET_NOMEM;
    if (held_) return 0;
    const int32_t code = mode_ == kShared ? acquireShared() : acquireExclusive();
    held_ = code == 0;
    return code;
}

void DictionaryLock::release() {
    if (!held_) return;
    held_ = false;
    if (mode_ == kExclusive) {
        if (ownsMutex_) ReleaseMutex(mutex_);
        ownsMutex_ = false;
        return;
    }
    if (countsHeld_ > 0) {
        HANDLE counted =
            OpenSemaphoreA(SEMAPHORE_MODIFY_STATE | SYNCHRONIZE, FALSE, semaphoreName_.c_str());
        if (counted != nullptr) {
            ReleaseSemaphore(counted, countsHeld_, nullptr);
            CloseHandle(counted);
        }
        countsHeld_ = 0;
    }
    // When the last reader closes its handle the semaphore is gone, which a waiting writer
    // sees.
    if (semaphore_ != nullptr) CloseHandle(semaphore_);
    semaphore_ = nullptr;
}

void DictionaryLock::destroy() {
    release();
    if (ownsMutex_) ReleaseMutex(mutex_);
    ownsMutex_ = false;
    if (mutex_ != nullptr) CloseHandle(mutex_);
    if (semaphore_ != nullptr) CloseHandle(semaphore_);
    mutex_ = nullptr;
    semaphore_ = nullptr;
    countsHeld_ = 0;
    name_.clear();
    semaphoreName_.clear();
    mode_ = kNone;
}

}  // namespace kvxlang
