// The part of a named mutex or semaphore that lives between processes.
//
// Each object is a shared file (platform/posix/shared_file.h) whose state words are
//   mutex:     the owning process's record number + 1 (0: free), and whether the mutex was
//              abandoned by its last owner;
//   semaphore: the count and the maximum count.
// Every process that has the object open owns one record, locked by it for as long as it
// lives, holding the counts it took and has not given back. A record whose lock is free
// belongs to a process that ended, however it ended: its mutex ownership turns into an
// abandoned mutex (the next taker gets WAIT_ABANDONED) and the semaphore counts it took
// return to the semaphore. A process that closes its last handle gives its counts back the
// same way. (Windows does not give a semaphore's counts back; the engine's dictionary lock
// counts its readers with one, and a reader that died must not keep writers out forever.)
//
// Within a process, the layer's usual objects keep thread ownership, recursion and the
// waiters of the process; this part decides only which process holds the mutex or a count.
// Nothing here waits: waiters of the process poll while an object is held by another process.
#pragma once

#include <memory>
#include <string>

#include "platform/posix/shared_file.h"
#include "platform/types.h"

namespace kvx::platform {

class SharedSync {
  public:
    // Creates (create) or opens the named mutex. A new mutex belongs to this process at once
    // when ownedIfNew is set.
    static DWORD openMutex(const std::string& name, bool create, bool ownedIfNew,
                           std::unique_ptr<SharedSync>* out, bool* existed);
    // Creates (create) or opens the named semaphore; the counts apply to a new one only.
    static DWORD openSemaphore(const std::string& name, bool create, LONG initial, LONG maximum,
                               std::unique_ptr<SharedSync>* out, bool* existed);
    ~SharedSync();
    SharedSync(const SharedSync&) = delete;
    SharedSync& operator=(const SharedSync&) = delete;

    // Mutex: takes it for this process when it is free or its owner ended (*abandoned set
    // then, or when its last owner abandoned it). False when another process holds it.
    bool tryTakeMutex(bool* abandoned);
    // Mutex: gives it up; abandoned marks it for the next taker.
    void giveUpMutex(bool abandoned);
    // Semaphore: takes one count; false when there is none.
    bool tryTakeCount();
    // Semaphore: gives back a count this process took and did not use.
    void returnCount();
    // Semaphore: adds amount; false (nothing changed) when that would pass the maximum.
    bool addCounts(LONG amount, LONG* previous);

  private:
    explicit SharedSync(SharedKind kind) : kind_(kind) {}
    static DWORD open(SharedSync* sync, const std::string& name, bool create, uint32_t first,
                      uint32_t second, bool ownedIfNew, bool* existed);
    bool readState(uint32_t* first, uint32_t* second) const;
    bool writeState(uint32_t first, uint32_t second) const;
    // Under the guard: takes a free record (or one of an ended process) for this process.
    DWORD claimRecordLocked();
    // Under the guard: clears the record of an ended process, handing back what it held.
    void reclaimLocked(uint32_t index);
    // Under the guard: reclaims the records of every ended process.
    void reclaimEndedLocked();

    const SharedKind kind_;
    std::unique_ptr<SharedFile> file_;
    int fd_ = -1;  // the shared file's descriptor (set before file_ while attaching)
    uint32_t record_ = 0;
};

}  // namespace kvx::platform
