/*
 * Keeps the process-wide state of a named mutex or semaphore in a shared file: two state words at
 * kSharedStateOffset, then one 16-byte record per process that has the object open. open claims a
 * record and, for a new file, writes the initial state. Every later operation takes a SharedGuard
 * on the descriptor, reads the state and this process's record, and writes both back. A record
 * whose lock byte no other process holds is treated as ended and reclaimed: mutex ownership
 * becomes abandonment and semaphore counts return. The destructor reclaims this process's own
 * record the same way before the file closes.
 */
#include "platform/posix/shared_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>

#include "platform/win32.h"

namespace kvx::platform {
namespace {

// Records: in use (4), counts taken and not given back (4, signed), process id (8).
constexpr uint64_t kRecordBytes = 16;
// More processes than this cannot have one object open at once.
constexpr uint32_t kMaxRecords = 65536;

struct Record {
    bool inUse = false;
    int32_t taken = 0;
};

// Records follow the shared header back to back; index 2 starts at sharedHeaderBytes() + 32.
uint64_t recordOffset(uint32_t index) {
    return sharedHeaderBytes() + kRecordBytes * index;
}

bool readRecord(int fd, uint32_t index, Record* record) {
    unsigned char bytes[kRecordBytes];
    if (!readShared(fd, recordOffset(index), bytes, sizeof bytes)) return false;
    // Any nonzero first word counts as in use; the process id in the last eight bytes is never
    // read back here.
    record->inUse = loadU32(bytes) != 0;
    record->taken = static_cast<int32_t>(loadU32(bytes + 4));
    return true;
}

bool writeRecord(int fd, uint32_t index, const Record& record) {
    unsigned char bytes[kRecordBytes];
    storeU32(bytes, record.inUse ? 1 : 0);
    storeU32(bytes + 4, static_cast<uint32_t>(record.taken));
    // The process id is written only for a record in use; a cleared record stores zero there.
    storeU64(bytes + 8, record.inUse ? static_cast<uint64_t>(getpid()) : 0);
    return writeShared(fd, recordOffset(index), bytes, sizeof bytes);
}

// Each record index has its own distinct lock byte, which the process holding the record keeps
// locked from claiming until its destructor.
uint64_t recordLockByte(uint32_t index) {
    return 16 + static_cast<uint64_t>(index);
}

// The number of records ever used: the file ends after the last one.
uint32_t recordCount(int fd) {
    off_t end = lseek(fd, 0, SEEK_END);
    const uint64_t header = sharedHeaderBytes();
    if (end < 0 || static_cast<uint64_t>(end) <= header) return 0;
    // Rounds up, so a partly written last record still counts: 40 bytes after the header give (40
    // + 15) / 16 = 3. The result is capped at kMaxRecords.
    uint64_t count = (static_cast<uint64_t>(end) - header + kRecordBytes - 1) / kRecordBytes;
    return count > kMaxRecords ? kMaxRecords : static_cast<uint32_t>(count);
}

}  // namespace

DWORD SharedSync::openMutex(const std::string& name, bool create, bool ownedIfNew,
                            std::unique_ptr<SharedSync>* out, bool* existed) {
    std::unique_ptr<SharedSync> sync(new (std::nothrow) SharedSync(SharedKind::kMutex));
    if (!sync) return ERROR_NOT_ENOUGH_MEMORY;
    // The state words 0, 0 make a new mutex free and not abandoned, unless ownedIfNew then makes
    // it this process's.
    DWORD error = open(sync.get(), name, create, 0, 0, ownedIfNew, existed);
    if (error == ERROR_SUCCESS) *out = std::move(sync);
    return error;
}

DWORD SharedSync::openSemaphore(const std::string& name, bool create, LONG initial, LONG maximum,
                                std::unique_ptr<SharedSync>* out, bool* existed) {
    std::unique_ptr<SharedSync> sync(new (std::nothrow) SharedSync(SharedKind::kSemaphore));
    if (!sync) return ERROR_NOT_ENOUGH_MEMORY;
    // initial and maximum reach the file only through the initialise callback, which writes them
    // as the count and maximum words.
    DWORD error = open(sync.get(), name, create, static_cast<uint32_t>(initial),
                       static_cast<uint32_t>(maximum), false, existed);
    if (error == ERROR_SUCCESS) *out = std::move(sync);
    return error;
}

DWORD SharedSync::open(SharedSync* sync, const std::string& name, bool create, uint32_t first,
                       uint32_t second, bool ownedIfNew, bool* existed) {
    SharedOpen request;
    request.name = name;
    request.kind = sync->kind_;
    request.create = create;
    // Writes the two initial state words; a failed write is reported as ERROR_NOT_ENOUGH_MEMORY.
    request.initialise = [&](int fd) -> DWORD {
        unsigned char state[8];
        storeU32(state, first);
        storeU32(state + 4, second);
        return writeShared(fd, kSharedStateOffset, state, sizeof state) ? ERROR_SUCCESS
                                                                        : ERROR_NOT_ENOUGH_MEMORY;
    };
    request.attached = [&](int fd, bool wasThere) -> DWORD {
        // fd_ must be set before claimRecordLocked, which reads and locks through it, while file_
        // is filled only by SharedFile::open.
        sync->fd_ = fd;
        DWORD error = sync->claimRecordLocked();
        // A new mutex is its creator's before any other process can see it free.
        if (error == ERROR_SUCCESS && !wasThere && ownedIfNew &&
            !sync->writeState(sync->record_ + 1, 0)) {
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
        return error;
    };
    return SharedFile::open(request, &sync->file_, existed);
}

SharedSync::~SharedSync() {
    // An object whose open failed has no file and never claimed a record, so nothing is given
    // back.
    if (!file_) return;
    {
        SharedGuard guard(fd_);
        // Leaving: what this process still holds goes back, as if it had ended.
        reclaimLocked(record_);
        // Freeing the lock byte lets another opener claim this index again.
        lockByte(fd_, F_UNLCK, recordLockByte(record_), false);
    }
    // The guard's scope ends first because it works on fd_, which the shared file owns.
    file_.reset();
}

bool SharedSync::readState(uint32_t* first, uint32_t* second) const {
    unsigned char state[8];
    if (!readShared(fd_, kSharedStateOffset, state, sizeof state)) return false;
    *first = loadU32(state);
    *second = loadU32(state + 4);
    return true;
}

bool SharedSync::writeState(uint32_t first, uint32_t second) const {
    unsigned char state[8];
    storeU32(state, first);
    storeU32(state + 4, second);
    return writeShared(fd_, kSharedStateOffset, state, sizeof state);
}

DWORD SharedSync::claimRecordLocked() {
    const uint32_t count = recordCount(fd_);
    // Scans one index past the last record, so when every record is live the file grows by one:
    // with count 3, indices 0 to 3 are tried.
    for (uint32_t index = 0; index <= count && index < kMaxRecords; ++index) {
        Record record;
        if (!readRecord(fd_, index, &record)) return ERROR_NOT_ENOUGH_MEMORY;
        if (record.inUse) {
            // A record whose lock byte another process holds is live and is skipped.
            if (recordHeldElsewhere(fd_, index)) continue;
            reclaimLocked(index);  // its process ended
        }
        // If the lock byte cannot be taken, the next index is tried.
        if (!lockByte(fd_, F_WRLCK, recordLockByte(index), false)) continue;
        if (!writeRecord(fd_, index, Record{true, 0})) {
            // The lock byte is released so the index is not left locked with no record written.
            lockByte(fd_, F_UNLCK, recordLockByte(index), false);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        record_ = index;
        return ERROR_SUCCESS;
    }
    return ERROR_NOT_ENOUGH_MEMORY;
}

void SharedSync::reclaimLocked(uint32_t index) {
    Record record;
    // Nothing to hand back for a cleared record or one that cannot be read.
    if (!readRecord(fd_, index, &record) || !record.inUse) return;
    uint32_t first = 0;
    uint32_t second = 0;
    if (readState(&first, &second)) {
        if (kind_ == SharedKind::kMutex && first == index + 1) {
            writeState(0, 1);  // owned by a process that went: abandoned
        } else if (kind_ == SharedKind::kSemaphore && record.taken > 0) {
            // Returns the counts the ended process still held, capped at the maximum: count 2,
            // maximum 5 and taken 4 give 6, stored as 5. A record with taken at or below zero
            // returns nothing.
            const uint64_t back =
                static_cast<uint64_t>(first) + static_cast<uint32_t>(record.taken);
            writeState(static_cast<uint32_t>(back > second ? second : back), second);
        }
    }
    // The record is cleared even when the state could not be read, so claimRecordLocked can reuse
    // the index.
    writeRecord(fd_, index, Record{});
}

void SharedSync::reclaimEndedLocked() {
    const uint32_t count = recordCount(fd_);
    for (uint32_t index = 0; index < count; ++index) {
        // This process's own record is live and must not be reclaimed.
        if (index == record_) continue;
        Record record;
        if (readRecord(fd_, index, &record) && record.inUse && !recordHeldElsewhere(fd_, index)) {
            reclaimLocked(index);
        }
    }
}

bool SharedSync::tryTakeMutex(bool* abandoned) {
    SharedGuard guard(fd_);
    uint32_t owner = 0;
    uint32_t wasAbandoned = 0;
    if (!readState(&owner, &wasAbandoned)) return false;
    // Another owner whose lock byte is free ended while holding the mutex; reclaiming it leaves
    // the mutex free and abandoned, so it is read again.
    if (owner != 0 && owner != record_ + 1 && !recordHeldElsewhere(fd_, owner - 1)) {
        reclaimLocked(owner - 1);
        if (!readState(&owner, &wasAbandoned)) return false;
    }
    // An owner equal to this process's record + 1 passes, so a process retakes a mutex it already
    // holds.
    if (owner != 0 && owner != record_ + 1) return false;
    // Taking clears the abandoned word; its previous value is reported once through *abandoned.
    if (!writeState(record_ + 1, 0)) return false;
    *abandoned = wasAbandoned != 0;
    return true;
}

void SharedSync::giveUpMutex(bool abandoned) {
    SharedGuard guard(fd_);
    // Nobody owns the mutex afterwards, and abandoned is stored for the next taker to see.
    writeState(0, abandoned ? 1 : 0);
}

bool SharedSync::tryTakeCount() {
    SharedGuard guard(fd_);
    uint32_t count = 0;
    uint32_t maximum = 0;
    if (!readState(&count, &maximum)) return false;
    // Ended processes are reclaimed only when no count is left, since only then can their held
    // counts decide the result.
    if (count == 0) {
        reclaimEndedLocked();
        if (!readState(&count, &maximum) || count == 0) return false;
    }
    Record mine;
    if (!readRecord(fd_, record_, &mine)) return false;
    // The taken count goes into this process's record so that it returns to the semaphore if the
    // process ends holding it.
    ++mine.taken;
    if (!writeState(count - 1, maximum) || !writeRecord(fd_, record_, mine)) return false;
    return true;
}

void SharedSync::returnCount() {
    SharedGuard guard(fd_);
    uint32_t count = 0;
    uint32_t maximum = 0;
    Record mine;
    if (!readState(&count, &maximum) || !readRecord(fd_, record_, &mine)) return;
    --mine.taken;
    // The count is capped at the maximum.
    writeState(count < maximum ? count + 1 : maximum, maximum);
    writeRecord(fd_, record_, mine);
}

bool SharedSync::addCounts(LONG amount, LONG* previous) {
    SharedGuard guard(fd_);
    uint32_t count = 0;
    uint32_t maximum = 0;
    Record mine;
    if (!readState(&count, &maximum) || !readRecord(fd_, record_, &mine)) return false;
    // maximum - count is the room left: count 3 and maximum 5 allow an amount of at most 2.
    if (static_cast<uint32_t>(amount) > maximum - count) return false;
    if (previous != nullptr) *previous = static_cast<LONG>(count);
    // Counts given beyond those taken are a gift to the others and are not taken back.
    const int64_t taken = static_cast<int64_t>(mine.taken) - amount;
    // Example: taken 1 and amount 3 give -2; reclaimLocked returns only positive taken counts, so
    // the two extra stay with the others.
    mine.taken = static_cast<int32_t>(taken < INT32_MIN ? INT32_MIN : taken);
    writeState(count + static_cast<uint32_t>(amount), maximum);
    writeRecord(fd_, record_, mine);
    return true;
}

}  // namespace kvx::platform
