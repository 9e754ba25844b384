// File mappings and named sections on POSIX (see platform/mapping.h for the model).
//
// A named paging-file section is a POSIX shared memory object laid out as one header page
// (a magic tag, the data size and the section's given name) followed by the data. Two byte
// locks on the object (open file description locks, released by the kernel when the last
// descriptor of a process goes, so also when it crashes) keep its life cycle straight:
//   byte 0, the guard: held exclusively while a process attaches to or detaches from the
//           section, so that attaching, initialising and removing never interleave;
//   byte 1, the holders: every process that has the section open holds it shared.
// An opener that takes the guard and finds no holders owns a section that is new or was left
// behind by a crashed process: it (re)initialises it. The process that drops the last holder
// lock (it can take byte 1 exclusively) removes the name, so the next opener starts afresh.
#include "platform/mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/posix/kernel_object.h"
#include "platform/posix/native_file.h"
#include "platform/posix/suspension.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

constexpr uint64_t kAllocationGranularity = 65536;
constexpr char kSectionMagic[8] = {'K', 'V', 'X', 'S', 'E', 'C', 'T', '1'};
constexpr off_t kGuardByte = 0;
constexpr off_t kHoldersByte = 1;
// Header page: magic (8), data size (8, little-endian), name length (4), name.
constexpr size_t kHeaderFixedBytes = 20;
// Attaching retries when the object under a name changed meanwhile; this bounds a livelock.
constexpr int kAttachAttempts = 1000;

DWORD errorFromErrno(int e) {
    switch (e) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
        case EOVERFLOW:
        case EFBIG:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

size_t headerBytes() {
    long page = sysconf(_SC_PAGESIZE);
    return page > 4096 ? static_cast<size_t>(page) : 4096;
}

// A descriptor closed on scope exit unless released.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

bool byteLock(int fd, short type, off_t byte, bool wait) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

uint64_t fnv1a64(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The object name never contains any part of the given name: a hash of it and the user id.
std::string sharedObjectName(const std::string& name) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "/kvx-%u-%016llx", static_cast<unsigned>(geteuid()),
                  static_cast<unsigned long long>(fnv1a64(name)));
    return buffer;
}

bool writeAll(int fd, const void* data, size_t bytes, off_t offset) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = pwrite(fd, p, bytes, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool readAll(int fd, void* data, size_t bytes, off_t offset) {
    char* p = static_cast<char*>(data);
    while (bytes > 0) {
        ssize_t n = pread(fd, p, bytes, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

struct AttachedSection {
    int fd = -1;
    uint64_t size = 0;
    bool existed = false;
};

// Attaches to the named section, creating it with `size` bytes when size is not 0 and the
// section does not exist. On success the descriptor holds the holders lock shared.
DWORD attachSection(const std::string& name, const std::string& objectName, uint64_t size,
                    AttachedSection* out) {
    const size_t header = headerBytes();
    if (kHeaderFixedBytes + name.size() > header) return ERROR_FILENAME_EXCED_RANGE;
    if (size > static_cast<uint64_t>(INT64_MAX) - header) return ERROR_NOT_ENOUGH_MEMORY;
    for (int attempt = 0; attempt < kAttachAttempts; ++attempt) {
        Fd fd;
        if (size != 0) {
            fd.reset(shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (fd.get() < 0 && errno != EEXIST) return errorFromErrno(errno);
        }
        if (fd.get() < 0) {
            fd.reset(shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0));
            if (fd.get() < 0) {
                if (errno == ENOENT && size != 0) continue;  // removed meanwhile: create it
                return errorFromErrno(errno);
            }
        }
        if (!byteLock(fd.get(), F_WRLCK, kGuardByte, true)) return errorFromErrno(errno);

        // The name may have been removed (and perhaps made again) between the open and the
        // guard: only the object the name designates now is the section.
        struct stat mine;
        struct stat named;
        if (fstat(fd.get(), &mine) != 0) return errorFromErrno(errno);
        if (mine.st_uid != geteuid()) return ERROR_ACCESS_DENIED;
        Fd probe(shm_open(objectName.c_str(), O_RDONLY | O_CLOEXEC, 0));
        if (probe.get() < 0 || fstat(probe.get(), &named) != 0 || named.st_ino != mine.st_ino ||
            named.st_dev != mine.st_dev) {
            continue;  // closing fd drops the guard
        }

        const bool held = !byteLock(fd.get(), F_WRLCK, kHoldersByte, false);
        uint64_t dataSize = 0;
        if (!held) {
            // New, or abandoned by a process that ended without detaching.
            if (size == 0) {
                shm_unlink(objectName.c_str());
                return ERROR_FILE_NOT_FOUND;
            }
            if (ftruncate(fd.get(), 0) != 0 ||
                ftruncate(fd.get(), static_cast<off_t>(header + size)) != 0) {
                DWORD error = errorFromErrno(errno);
                shm_unlink(objectName.c_str());
                return error;
            }
            std::vector<unsigned char> head(kHeaderFixedBytes + name.size());
            std::memcpy(head.data(), kSectionMagic, 8);
            for (int i = 0; i < 8; ++i) head[8 + i] = static_cast<unsigned char>(size >> (8 * i));
            const uint32_t nameBytes = static_cast<uint32_t>(name.size());
            for (int i = 0; i < 4; ++i)
                head[16 + i] = static_cast<unsigned char>(nameBytes >> (8 * i));
            std::memcpy(head.data() + kHeaderFixedBytes, name.data(), name.size());
            if (!writeAll(fd.get(), head.data(), head.size(), 0)) {
                shm_unlink(objectName.c_str());
                return ERROR_NOT_ENOUGH_MEMORY;
            }
            dataSize = size;
            out->existed = false;
        } else {
            unsigned char fixed[kHeaderFixedBytes];
            if (!readAll(fd.get(), fixed, sizeof fixed, 0) ||
                std::memcmp(fixed, kSectionMagic, 8) != 0) {
                return ERROR_INVALID_HANDLE;
            }
            for (int i = 0; i < 8; ++i) dataSize |= static_cast<uint64_t>(fixed[8 + i]) << (8 * i);
            uint32_t nameBytes = 0;
            for (int i = 0; i < 4; ++i)
                nameBytes |= static_cast<uint32_t>(fixed[16 + i]) << (8 * i);
            std::string stored(nameBytes, '\0');
            // A different name that hashes alike is another section: refuse it.
            if (nameBytes != name.size() ||
                !readAll(fd.get(), &stored[0], nameBytes, kHeaderFixedBytes) || stored != name ||
                dataSize == 0 || static_cast<uint64_t>(mine.st_size) < header + dataSize) {
                return ERROR_INVALID_HANDLE;
            }
            out->existed = true;
        }
        // Only shared holder locks can be in place now, so this never has to wait.
        if (!byteLock(fd.get(), F_RDLCK, kHoldersByte, false)) return errorFromErrno(errno);
        byteLock(fd.get(), F_UNLCK, kGuardByte, false);
        out->fd = fd.release();
        out->size = dataSize;
        return ERROR_SUCCESS;
    }
    return ERROR_ACCESS_DENIED;
}

void detachSection(int fd, const std::string& objectName) {
    byteLock(fd, F_WRLCK, kGuardByte, true);
    // Turning our shared holder lock into an exclusive one succeeds only for the last holder.
    if (byteLock(fd, F_WRLCK, kHoldersByte, false)) shm_unlink(objectName.c_str());
    close(fd);  // drops both locks
}

class Mapping final : public KernelObject {
  public:
    Mapping(int fd, uint64_t dataOffset, uint64_t size, DWORD protect, std::string objectName)
        : fd_(fd),
          dataOffset_(dataOffset),
          size_(size),
          protect_(protect),
          objectName_(std::move(objectName)) {}
    ~Mapping() override {
        InternalSection section;  // detaching takes the section's guard lock
        if (objectName_.empty()) {
            close(fd_);
        } else {
            detachSection(fd_, objectName_);
        }
    }
    int fd() const { return fd_; }
    uint64_t dataOffset() const { return dataOffset_; }
    uint64_t size() const { return size_; }
    DWORD protect() const { return protect_; }

  private:
    int fd_;
    uint64_t dataOffset_;
    uint64_t size_;
    DWORD protect_;
    std::string objectName_;  // shared memory object name of a named section, else empty
};

// Named mappings of this process. Entries are weak: a mapping goes when its last handle and
// view go; expired entries are swept when new names are added.
struct NameTable {
    std::mutex lock;
    std::unordered_map<std::string, std::weak_ptr<Mapping>> byName;
};

NameTable& names() {
    static NameTable* table = new NameTable;  // outlives every static destructor
    return *table;
}

struct ViewTable {
    std::mutex lock;
    struct View {
        std::shared_ptr<Mapping> mapping;
        size_t length;
    };
    std::map<uintptr_t, View> byBase;
};

ViewTable& views() {
    static ViewTable* table = new ViewTable;
    return *table;
}

HANDLE failWith(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// A read-only or read-write mapping of the file behind `file`, duplicated from its descriptor.
DWORD mapFile(HANDLE file, DWORD protect, uint64_t size, std::shared_ptr<Mapping>* made) {
    std::shared_ptr<KernelObject> object = lookupHandle(file);
    if (!object) return ERROR_INVALID_HANDLE;
    NativeFile* native = dynamic_cast<NativeFile*>(object.get());
    if (!native) return ERROR_INVALID_HANDLE;
    Fd fd(fcntl(native->nativeDescriptor(), F_DUPFD_CLOEXEC, 0));
    if (fd.get() < 0) return errorFromErrno(errno);
    const int mode = fcntl(fd.get(), F_GETFL) & O_ACCMODE;
    if (mode == O_WRONLY || (protect == PAGE_READWRITE && mode != O_RDWR)) {
        return ERROR_ACCESS_DENIED;
    }
    struct stat info;
    if (fstat(fd.get(), &info) != 0) return errorFromErrno(errno);
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
    if (size == 0) {
        if (fileSize == 0) return ERROR_FILE_INVALID;
        size = fileSize;
    } else if (size > fileSize) {
        if (protect != PAGE_READWRITE) return ERROR_NOT_ENOUGH_MEMORY;
        if (size > static_cast<uint64_t>(INT64_MAX) ||
            ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
            return ERROR_DISK_FULL;
        }
    }
    try {
        *made = std::make_shared<Mapping>(fd.get(), 0, size, protect, std::string());
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    fd.release();
    return ERROR_SUCCESS;
}

DWORD makeSection(const std::string* name, DWORD protect, uint64_t size, bool* existed,
                  std::shared_ptr<Mapping>* made) {
    const size_t header = headerBytes();
    if (!name) {
        Fd fd(memfd_create("kvx-section", MFD_CLOEXEC));
        if (fd.get() < 0) return errorFromErrno(errno);
        if (size > static_cast<uint64_t>(INT64_MAX) ||
            ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        try {
            *made = std::make_shared<Mapping>(fd.get(), 0, size, protect, std::string());
        } catch (const std::bad_alloc&) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        fd.release();
        return ERROR_SUCCESS;
    }
    std::string objectName = sharedObjectName(*name);
    AttachedSection section;
    DWORD error = attachSection(*name, objectName, size, &section);
    if (error != ERROR_SUCCESS) return error;
    try {
        *made = std::make_shared<Mapping>(section.fd, header, section.size, protect, objectName);
    } catch (const std::bad_alloc&) {
        detachSection(section.fd, objectName);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *existed = section.existed;
    return ERROR_SUCCESS;
}

void rememberName(NameTable& table, const std::string& name, const std::shared_ptr<Mapping>& m) {
    for (auto it = table.byName.begin(); it != table.byName.end();) {
        it = it->second.expired() ? table.byName.erase(it) : std::next(it);
    }
    table.byName[name] = m;
}

}  // namespace
}  // namespace kvx::platform

using kvx::platform::Mapping;

extern "C" HANDLE CreateFileMappingA(HANDLE file, LPVOID security, DWORD protect, DWORD sizeHigh,
                                     DWORD sizeLow, LPCSTR name) {
    kvx::platform::InternalSection inLayer;
    (void)security;
    using namespace kvx::platform;
    const DWORD access = protect & 0xFFu;
    if (access != PAGE_READONLY && access != PAGE_READWRITE && access != PAGE_WRITECOPY) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    const bool section = file == INVALID_HANDLE_VALUE;
    if (section && size == 0) return failWith(ERROR_INVALID_PARAMETER);
    if (!section && file == nullptr) return failWith(ERROR_INVALID_HANDLE);
    try {
        const bool named = name != nullptr && name[0] != '\0';
        std::string key = named ? std::string(name) : std::string();
        NameTable& table = names();
        std::unique_lock<std::mutex> guard(table.lock, std::defer_lock);
        if (named) {
            guard.lock();
            auto it = table.byName.find(key);
            if (it != table.byName.end()) {
                if (std::shared_ptr<Mapping> existing = it->second.lock()) {
                    HANDLE handle = registerHandle(existing);
                    if (!handle) return nullptr;
                    SetLastError(ERROR_ALREADY_EXISTS);
                    return handle;
                }
            }
        }
        std::shared_ptr<Mapping> made;
        bool existed = false;
        DWORD error = section ? makeSection(named ? &key : nullptr, access, size, &existed, &made)
                              : mapFile(file, access, size, &made);
        if (error != ERROR_SUCCESS) return failWith(error);
        if (named) rememberName(table, key, made);
        HANDLE handle = registerHandle(made);
        if (!handle) return nullptr;
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return handle;
    } catch (const std::bad_alloc&) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY);
    }
}

extern "C" HANDLE OpenFileMappingA(DWORD access, BOOL inheritHandle, LPCSTR name) {
    kvx::platform::InternalSection inLayer;
    (void)inheritHandle;
    using namespace kvx::platform;
    if (name == nullptr || name[0] == '\0') return failWith(ERROR_INVALID_PARAMETER);
    try {
        std::string key(name);
        NameTable& table = names();
        std::lock_guard<std::mutex> guard(table.lock);
        std::shared_ptr<Mapping> mapping;
        auto it = table.byName.find(key);
        if (it != table.byName.end()) mapping = it->second.lock();
        if (!mapping) {
            std::string objectName = sharedObjectName(key);
            AttachedSection attached;
            DWORD error = attachSection(key, objectName, 0, &attached);
            if (error != ERROR_SUCCESS) return failWith(error);
            try {
                // The access asked for decides what views may do, as on Windows.
                const DWORD protect = (access & FILE_MAP_WRITE) ? PAGE_READWRITE : PAGE_READONLY;
                mapping = std::make_shared<Mapping>(attached.fd, headerBytes(), attached.size,
                                                    protect, objectName);
            } catch (const std::bad_alloc&) {
                detachSection(attached.fd, objectName);
                throw;
            }
            rememberName(table, key, mapping);
        } else if ((access & FILE_MAP_WRITE) && mapping->protect() != PAGE_READWRITE) {
            return failWith(ERROR_ACCESS_DENIED);
        }
        HANDLE handle = registerHandle(mapping);
        if (handle) SetLastError(ERROR_SUCCESS);
        return handle;
    } catch (const std::bad_alloc&) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY);
    }
}

extern "C" LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                                SIZE_T bytes) {
    kvx::platform::InternalSection inLayer;
    using namespace kvx::platform;
    std::shared_ptr<Mapping> mapping = lookupHandleAs<Mapping>(handle);
    if (!mapping) return nullptr;
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % kAllocationGranularity != 0) return failWith(ERROR_MAPPED_ALIGNMENT);
    if (offset >= mapping->size()) return failWith(ERROR_INVALID_PARAMETER);
    const uint64_t available = mapping->size() - offset;
    if (static_cast<uint64_t>(bytes) > available) return failWith(ERROR_INVALID_PARAMETER);
    const uint64_t length = bytes != 0 ? bytes : available;
    if (length > SIZE_MAX) return failWith(ERROR_NOT_ENOUGH_MEMORY);

    const bool copy = access == FILE_MAP_COPY;
    const bool write = (access & FILE_MAP_WRITE) != 0 || copy;
    if (!copy && !(access & (FILE_MAP_READ | FILE_MAP_WRITE))) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    if (mapping->protect() == PAGE_READONLY && write) return failWith(ERROR_ACCESS_DENIED);
    if (mapping->protect() == PAGE_WRITECOPY && write && !copy) {
        return failWith(ERROR_ACCESS_DENIED);
    }
    const int prot = PROT_READ | (write ? PROT_WRITE : 0);
    const int flags = copy ? MAP_PRIVATE : MAP_SHARED;
    void* base = mmap(nullptr, static_cast<size_t>(length), prot, flags, mapping->fd(),
                      static_cast<off_t>(mapping->dataOffset() + offset));
    if (base == MAP_FAILED) return failWith(errorFromErrno(errno));
    try {
        ViewTable& table = views();
        std::lock_guard<std::mutex> guard(table.lock);
        table.byBase[reinterpret_cast<uintptr_t>(base)] =
            ViewTable::View{mapping, static_cast<size_t>(length)};
    } catch (const std::bad_alloc&) {
        munmap(base, static_cast<size_t>(length));
        return failWith(ERROR_NOT_ENOUGH_MEMORY);
    }
    return base;
}

extern "C" BOOL UnmapViewOfFile(LPCVOID base) {
    kvx::platform::InternalSection inLayer;
    using namespace kvx::platform;
    std::shared_ptr<Mapping> released;  // the mapping may end here; outside the table lock
    ViewTable& table = views();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.byBase.find(reinterpret_cast<uintptr_t>(base));
        if (it == table.byBase.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        if (munmap(const_cast<void*>(base), it->second.length) != 0) {
            SetLastError(errorFromErrno(errno));
            return FALSE;
        }
        released = std::move(it->second.mapping);
        table.byBase.erase(it);
    }
    return TRUE;
}
