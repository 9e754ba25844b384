// File mappings and named sections on POSIX (see platform/mapping.h for the model).
//
// A named paging-file section is a shared file of the user's runtime directory
// (platform/posix/shared_file.h): one header page, then the data. Attaching to one name
// waits, at most, for other processes attaching to or leaving that same name; the table of
// names of this process is never held meanwhile, so other mappings go on.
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
#include "platform/posix/shared_file.h"
#include "platform/posix/suspension.h"
#include "platform/posix/unique_fd.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

constexpr uint64_t kAllocationGranularity = 65536;

// The files this process has mappings of, by identity, with the number of live mappings.
// Changing a file's length and mapping it are ordered by the lock.
struct MappedFiles {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, size_t> live;
};

MappedFiles& mappedFiles() {
    static MappedFiles* files = new MappedFiles;  // outlives every static destructor
    return *files;
}

class Mapping final : public KernelObject {
  public:
    // A mapping of a file or an unnamed section: owns the descriptor.
    Mapping(int fd, uint64_t size, DWORD protect)
        : fd_(fd), dataOffset_(0), size_(size), protect_(protect) {}
    // A named section: the shared file owns the descriptor.
    Mapping(std::unique_ptr<SharedFile> section, uint64_t size, DWORD protect)
        : fd_(section->fd()),
          dataOffset_(sharedHeaderBytes()),
          size_(size),
          protect_(protect),
          section_(std::move(section)) {}
    ~Mapping() override {
        InternalSection inLayer;  // detaching takes the section's guard lock
        if (mapsFile_) {
            MappedFiles& files = mappedFiles();
            std::lock_guard<std::mutex> guard(files.lock);
            auto it = files.live.find(file_);
            if (it != files.live.end() && --it->second == 0) files.live.erase(it);
        }
        if (!section_) close(fd_);
        section_.reset();
    }
    // Under the mapped files' lock: counts this mapping as one of the file `identity`.
    void noteMappedFile(std::pair<dev_t, ino_t> identity) {
        file_ = identity;
        mapsFile_ = true;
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
    std::unique_ptr<SharedFile> section_;
    bool mapsFile_ = false;
    std::pair<dev_t, ino_t> file_{};
};

// Attaches to the named section, creating it with `size` bytes when size is not 0 and the
// name is free.
DWORD attachSection(const std::string& name, uint64_t size, DWORD protect, bool* existed,
                    std::shared_ptr<Mapping>* made) {
    if (size > static_cast<uint64_t>(INT64_MAX) - sharedHeaderBytes()) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    SharedOpen request;
    request.name = name;
    request.kind = SharedKind::kSection;
    request.create = size != 0;
    request.initialise = [size](int fd) -> DWORD {
        if (ftruncate(fd, static_cast<off_t>(sharedHeaderBytes() + size)) != 0) {
            return errorFromErrno(errno);
        }
        unsigned char field[8];
        storeU64(field, size);
        return writeShared(fd, kSharedStateOffset, field, sizeof field) ? ERROR_SUCCESS
                                                                        : ERROR_NOT_ENOUGH_MEMORY;
    };
    uint64_t dataSize = 0;
    request.attached = [&dataSize](int fd, bool) -> DWORD {
        unsigned char field[8];
        struct stat info;
        if (!readShared(fd, kSharedStateOffset, field, sizeof field) || fstat(fd, &info) != 0) {
            return ERROR_INVALID_HANDLE;
        }
        dataSize = loadU64(field);
        if (dataSize == 0 || static_cast<uint64_t>(info.st_size) < sharedHeaderBytes() + dataSize) {
            return ERROR_INVALID_HANDLE;
        }
        return ERROR_SUCCESS;
    };
    std::unique_ptr<SharedFile> section;
    DWORD error = SharedFile::open(request, &section, existed);
    if (error != ERROR_SUCCESS) return error;
    try {
        *made = std::make_shared<Mapping>(std::move(section), dataSize, protect);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return ERROR_SUCCESS;
}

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
    MappedFiles& files = mappedFiles();
    std::lock_guard<std::mutex> guard(files.lock);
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
    const std::pair<dev_t, ino_t> identity(info.st_dev, info.st_ino);
    try {
        ++files.live[identity];
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    try {
        *made = std::make_shared<Mapping>(fd.get(), size, protect);
    } catch (const std::bad_alloc&) {
        if (--files.live[identity] == 0) files.live.erase(identity);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    (*made)->noteMappedFile(identity);
    fd.release();
    return ERROR_SUCCESS;
}

DWORD makeSection(const std::string* name, DWORD protect, uint64_t size, bool* existed,
                  std::shared_ptr<Mapping>* made) {
    if (name) return attachSection(*name, size, protect, existed, made);
    Fd fd(memfd_create("kvx-section", MFD_CLOEXEC));
    if (fd.get() < 0) return errorFromErrno(errno);
    if (size > static_cast<uint64_t>(INT64_MAX) ||
        ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    try {
        *made = std::make_shared<Mapping>(fd.get(), size, protect);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    fd.release();
    return ERROR_SUCCESS;
}

// Publishes a mapping made outside the table's lock; when another thread published one of the
// same name meanwhile, that one is the mapping of the name and is returned instead.
std::shared_ptr<Mapping> rememberName(NameTable& table, const std::string& name,
                                      const std::shared_ptr<Mapping>& m) {
    for (auto it = table.byName.begin(); it != table.byName.end();) {
        it = it->second.expired() ? table.byName.erase(it) : std::next(it);
    }
    auto it = table.byName.find(name);
    if (it != table.byName.end()) {
        if (std::shared_ptr<Mapping> first = it->second.lock()) return first;
    }
    table.byName[name] = m;
    return m;
}

std::shared_ptr<Mapping> findName(NameTable& table, const std::string& name) {
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.byName.find(name);
    return it != table.byName.end() ? it->second.lock() : nullptr;
}

}  // namespace

DWORD setLengthUnlessMapped(int fd, uint64_t length) {
    InternalSection inLayer;
    struct stat info;
    if (fstat(fd, &info) != 0) return errorFromErrno(errno);
    MappedFiles& files = mappedFiles();
    std::lock_guard<std::mutex> guard(files.lock);
    if (files.live.count(std::make_pair(info.st_dev, info.st_ino)) != 0) {
        return ERROR_USER_MAPPED_FILE;
    }
    if (length > static_cast<uint64_t>(INT64_MAX)) return ERROR_INVALID_PARAMETER;
    if (ftruncate(fd, static_cast<off_t>(length)) != 0) return errorFromErrno(errno);
    return ERROR_SUCCESS;
}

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
        if (named) {
            if (std::shared_ptr<Mapping> existing = findName(table, key)) {
                HANDLE handle = registerHandle(existing);
                if (!handle) return nullptr;
                SetLastError(ERROR_ALREADY_EXISTS);
                return handle;
            }
        }
        // Made without the table's lock: attaching may wait for another process on this name.
        std::shared_ptr<Mapping> made;
        bool existed = false;
        DWORD error = section ? makeSection(named ? &key : nullptr, access, size, &existed, &made)
                              : mapFile(file, access, size, &made);
        if (error != ERROR_SUCCESS) return failWith(error);
        if (named) {
            std::shared_ptr<Mapping> published;
            {
                std::lock_guard<std::mutex> guard(table.lock);
                published = rememberName(table, key, made);
            }
            if (published != made) {
                existed = true;
                made = std::move(published);  // ours is dropped outside the lock
            }
        }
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
        std::shared_ptr<Mapping> mapping = findName(table, key);
        if (!mapping) {
            // The access asked for decides what views may do, as on Windows.
            const DWORD protect = (access & FILE_MAP_WRITE) ? PAGE_READWRITE : PAGE_READONLY;
            bool existed = false;
            DWORD error = attachSection(key, 0, protect, &existed, &mapping);
            if (error != ERROR_SUCCESS) return failWith(error);
            std::lock_guard<std::mutex> guard(table.lock);
            mapping = rememberName(table, key, mapping);
        }
        if ((access & FILE_MAP_WRITE) && mapping->protect() != PAGE_READWRITE) {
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
