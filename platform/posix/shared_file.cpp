#include "platform/posix/shared_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/posix/runtime_dir.h"
#include "platform/posix/unique_fd.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

constexpr char kMagic[8] = {'K', 'V', 'X', 'S', 'H', 'R', 'D', '1'};
constexpr uint64_t kGuardByte = 0;
constexpr uint64_t kHoldersByte = 1;
constexpr uint64_t kRecordLockBase = 16;
// Attaching retries when the file under a name changed meanwhile; this bounds a livelock.
constexpr int kAttachAttempts = 1000;

uint64_t fnv1a64(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The file name never contains any part of the given name: the kind and a hash of the name.
std::string fileNameOf(const std::string& name, SharedKind kind) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s-%016llx", kind == SharedKind::kSection ? "s" : "k",
                  static_cast<unsigned long long>(fnv1a64(name)));
    return buffer;
}

int openAt(int dir, const std::string& fileName, int flags) {
    int fd;
    do {
        fd = openat(dir, fileName.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads and checks the header of an object that has holders.
DWORD checkHeader(int fd, const SharedOpen& request) {
    unsigned char fixed[kSharedStateOffset];
    if (!readShared(fd, 0, fixed, sizeof fixed) || std::memcmp(fixed, kMagic, 8) != 0) {
        return ERROR_INVALID_HANDLE;
    }
    const uint32_t nameBytes = loadU32(fixed + 12);
    if (nameBytes != request.name.size()) return ERROR_INVALID_HANDLE;
    std::string stored(nameBytes, '\0');
    // A different name that hashes alike is another object: refuse it.
    if (!readShared(fd, kSharedNameOffset, &stored[0], nameBytes) || stored != request.name) {
        return ERROR_INVALID_HANDLE;
    }
    // The other kind under the same name: as on Windows, the name is taken.
    if (loadU32(fixed + 8) != static_cast<uint32_t>(request.kind)) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

DWORD writeHeader(int fd, const SharedOpen& request) {
    std::vector<unsigned char> head(kSharedNameOffset + request.name.size(), 0);
    std::memcpy(head.data(), kMagic, 8);
    storeU32(head.data() + 8, static_cast<uint32_t>(request.kind));
    storeU32(head.data() + 12, static_cast<uint32_t>(request.name.size()));
    std::memcpy(head.data() + kSharedNameOffset, request.name.data(), request.name.size());
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(sharedHeaderBytes())) != 0) {
        return errorFromErrno(errno);
    }
    return writeShared(fd, 0, head.data(), head.size()) ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace

DWORD errorFromErrno(int e) {
    switch (e) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
        case EOVERFLOW:
        case EFBIG:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

uint64_t sharedHeaderBytes() {
    long page = sysconf(_SC_PAGESIZE);
    return page > 4096 ? static_cast<uint64_t>(page) : 4096;
}

size_t maxSharedNameBytes() {
    return 4096 - kSharedNameOffset;
}

uint32_t loadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t loadU64(const unsigned char* p) {
    return static_cast<uint64_t>(loadU32(p)) | static_cast<uint64_t>(loadU32(p + 4)) << 32;
}

void storeU32(unsigned char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

void storeU64(unsigned char* p, uint64_t value) {
    storeU32(p, static_cast<uint32_t>(value));
    storeU32(p + 4, static_cast<uint32_t>(value >> 32));
}

bool readShared(int fd, uint64_t offset, void* data, size_t bytes) {
    char* p = static_cast<char*>(data);
    while (bytes > 0) {
        ssize_t n = pread(fd, p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            std::memset(p, 0, bytes);  // past the end: never written, so zero
            return true;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool writeShared(int fd, uint64_t offset, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = pwrite(fd, p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool lockByte(int fd, short type, uint64_t byte, bool wait) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(byte);
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool recordHeldElsewhere(int fd, uint32_t index) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kRecordLockBase + index);
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;  // cannot tell: take it as alive
    return lock.l_type != F_UNLCK;
}

SharedGuard::SharedGuard(int fd) : fd_(fd) {
    lockByte(fd_, F_WRLCK, kGuardByte, true);
}

SharedGuard::~SharedGuard() {
    lockByte(fd_, F_UNLCK, kGuardByte, false);
}

DWORD SharedFile::open(const SharedOpen& request, std::unique_ptr<SharedFile>* out, bool* existed) {
    InternalSection section;
    if (request.name.empty()) return ERROR_INVALID_NAME;
    if (request.name.size() > maxSharedNameBytes()) return ERROR_FILENAME_EXCED_RANGE;
    DWORD error = ERROR_SUCCESS;
    const int dir = runtimeDirectory(&error);
    if (dir < 0) return error;
    const std::string fileName = fileNameOf(request.name, request.kind);
    const uid_t self = geteuid();
    for (int attempt = 0; attempt < kAttachAttempts; ++attempt) {
        Fd fd;
        if (request.create) {
            fd.reset(openAt(dir, fileName, O_CREAT | O_EXCL));
            if (fd.get() < 0 && errno != EEXIST) return errorFromErrno(errno);
        }
        if (fd.get() < 0) {
            fd.reset(openAt(dir, fileName, 0));
            if (fd.get() < 0) {
                if (errno == ENOENT && request.create) continue;  // removed meanwhile
                return errorFromErrno(errno);
            }
        }
        // Ownership first: nothing below may wait on a file that is not the user's own.
        struct stat mine;
        if (fstat(fd.get(), &mine) != 0) return errorFromErrno(errno);
        if (!S_ISREG(mine.st_mode) || mine.st_uid != self || (mine.st_mode & 077) != 0) {
            return ERROR_ACCESS_DENIED;
        }
        SharedGuard guard(fd.get());
        // The name may have been removed (and perhaps made again) between the open and the
        // guard: only the file the name designates now is the object.
        struct stat named;
        if (fstatat(dir, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_ino != mine.st_ino || named.st_dev != mine.st_dev) {
            continue;
        }
        const bool held = !lockByte(fd.get(), F_WRLCK, kHoldersByte, false);
        if (!held) {
            // New, or left behind by processes that ended without detaching.
            if (!request.create) {
                unlinkat(dir, fileName.c_str(), 0);
                return ERROR_FILE_NOT_FOUND;
            }
            error = writeHeader(fd.get(), request);
            if (error == ERROR_SUCCESS && request.initialise) error = request.initialise(fd.get());
            if (error != ERROR_SUCCESS) {
                unlinkat(dir, fileName.c_str(), 0);
                return error;
            }
            *existed = false;
        } else {
            error = checkHeader(fd.get(), request);
            if (error != ERROR_SUCCESS) return error;
            *existed = true;
        }
        // Only shared holder locks can be in place now, so this never has to wait.
        if (!lockByte(fd.get(), F_RDLCK, kHoldersByte, false)) return errorFromErrno(errno);
        if (request.attached) {
            error = request.attached(fd.get(), *existed);
            if (error != ERROR_SUCCESS) {
                // Undo: the last holder going removes the name.
                if (lockByte(fd.get(), F_WRLCK, kHoldersByte, false)) {
                    unlinkat(dir, fileName.c_str(), 0);
                }
                return error;
            }
        }
        try {
            out->reset(new SharedFile(dir, fileName, fd.get()));
        } catch (const std::bad_alloc&) {
            if (lockByte(fd.get(), F_WRLCK, kHoldersByte, false)) {
                unlinkat(dir, fileName.c_str(), 0);
            }
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        fd.release();
        return ERROR_SUCCESS;
    }
    return ERROR_ACCESS_DENIED;
}

SharedFile::~SharedFile() {
    {
        SharedGuard guard(fd_);
        // Turning our shared holder lock into an exclusive one succeeds only for the last
        // holder, which removes the name.
        if (lockByte(fd_, F_WRLCK, kHoldersByte, false)) unlinkat(dir_, fileName_.c_str(), 0);
    }
    close(fd_);  // drops every lock of this process on the file
}

}  // namespace kvx::platform
