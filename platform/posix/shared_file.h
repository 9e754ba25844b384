// Named objects shared between the processes of one user: one file per name in the user's
// runtime directory (platform/posix/runtime_dir.h), mode 0600.
//
// The file's first page is its header: a tag, the kind of object, the object's state fields
// and the given name, which is compared on every open (the file name is only a hash of it, so
// no name can act as a path). Sections keep their data after the header; mutexes and
// semaphores keep one record per process that has them open.
//
// Locks on single bytes of the file (open file description locks, which the kernel drops when
// a process ends, however it ends) keep the life cycle straight:
//   byte 0, the guard: held exclusively for every change of the header or the records, so
//           that attaching, initialising, state changes and removal never interleave; it is
//           held only for a few reads and writes, never across a wait;
//   byte 1, the holders: held shared by every process that has the object open;
//   byte 16 + i: held exclusively by the process that owns record i, for as long as it lives.
// An opener that takes the guard and finds no holders owns an object that is new or was left
// by processes that all ended: it (re)initialises it. The process that drops the last holder
// lock removes the name, so the next opener starts afresh.
//
// The file's owner and mode are checked before any lock is taken: a file that is not the
// user's own is refused (ERROR_ACCESS_DENIED) without waiting on it.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/posix/suspension.h"
#include "platform/types.h"

namespace kvx::platform {

// The namespaces: sections apart from the synchronisation objects, as the layer has always
// kept them; mutexes and semaphores share one (a name of the other kind is refused).
enum class SharedKind : uint32_t { kSection = 1, kMutex = 2, kSemaphore = 3 };

// The header page: magic (8), kind (4), name length (4), two state words of 8 bytes, name.
constexpr uint64_t kSharedStateOffset = 16;
constexpr uint64_t kSharedNameOffset = 64;
// Bytes of the header page: the data of a section starts here (a page boundary).
uint64_t sharedHeaderBytes();
// The longest name a shared object can have.
size_t maxSharedNameBytes();

class SharedFile;

// Held exclusively while the header or records of a shared object change; the holding thread
// does not park meanwhile.
class SharedGuard {
  public:
    explicit SharedGuard(int fd);
    ~SharedGuard();
    SharedGuard(const SharedGuard&) = delete;
    SharedGuard& operator=(const SharedGuard&) = delete;

  private:
    InternalSection section_;
    int fd_;
};

struct SharedOpen {
    std::string name;
    SharedKind kind = SharedKind::kSection;
    bool create = false;  // make the object when the name is free (else: ERROR_FILE_NOT_FOUND)
    // Under the guard, for an object new or left by ended processes: writes its initial state.
    std::function<DWORD(int fd)> initialise;
    // Under the guard, after every successful attach (existed tells which): the kind's own
    // steps, such as taking a record. An error undoes the attach.
    std::function<DWORD(int fd, bool existed)> attached;
};

// An attached shared object; holds the holders lock until destroyed.
class SharedFile {
  public:
    // Attaches; *existed tells whether the object was there already.
    static DWORD open(const SharedOpen& request, std::unique_ptr<SharedFile>* out, bool* existed);
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    int fd() const { return fd_; }

  private:
    SharedFile(int dir, std::string fileName, int fd)
        : dir_(dir), fileName_(std::move(fileName)), fd_(fd) {}
    int dir_;
    std::string fileName_;
    int fd_;
};

// Little-endian fields of a shared file, read and written under the guard.
bool readShared(int fd, uint64_t offset, void* data, size_t bytes);
bool writeShared(int fd, uint64_t offset, const void* data, size_t bytes);
uint32_t loadU32(const unsigned char* p);
uint64_t loadU64(const unsigned char* p);
void storeU32(unsigned char* p, uint32_t value);
void storeU64(unsigned char* p, uint64_t value);

// Per-process record locks (byte 16 + index).
bool lockByte(int fd, short type, uint64_t byte, bool wait);
// True when some other process holds record `index` (its process lives).
bool recordHeldElsewhere(int fd, uint32_t index);

DWORD errorFromErrno(int e);

}  // namespace kvx::platform
