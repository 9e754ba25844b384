// Files and paths on POSIX with Win32 semantics.
//
// Paths: an A path is code page 932 and is converted to the UTF-8 name the file system uses
// (ASCII paths are used as they are); a path that is not valid code page 932 fails with
// ERROR_INVALID_NAME. Only '/' separates components: a backslash is an ordinary character of
// a name on POSIX, as it is in the file system itself (it can also be the trail byte of a
// double-byte character, so treating it as a separator would cut names apart).
//
// Not emulated: share modes (POSIX has no mandatory sharing, so a second open never fails with
// ERROR_SHARING_VIOLATION), overlapped I/O (refused), security attributes and template files
// (ignored). FILE_ATTRIBUTE_READONLY on a newly created file makes it read-only (mode 0444);
// a file without an owner write bit reports FILE_ATTRIBUTE_READONLY and, as on Windows,
// cannot be deleted with DeleteFileA.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/hid_device_node.h"
#include "platform/posix/kernel_object.h"
#include "platform/posix/native_file.h"
#include "platform/posix/suspension.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

constexpr DWORD kGenericAll = 0x10000000u;

class FileObject : public KernelObject, public NativeFile {
  public:
    FileObject(int fd, bool canRead, bool canWrite)
        : fd_(fd), canRead_(canRead), canWrite_(canWrite) {}
    ~FileObject() override { ::close(fd_); }
    int fd() const { return fd_; }
    int nativeDescriptor() const override { return fd_; }
    bool canRead() const { return canRead_; }
    bool canWrite() const { return canWrite_; }
    // A HID device node: each read returns one report, which starts with its report id.
    void setHidDevice(bool numberedReports) {
        hidDevice_ = true;
        addReportId_ = !numberedReports;
    }
    bool hidDevice() const { return hidDevice_; }
    bool addReportId() const { return addReportId_; }
    // Serialises the read-modify-write of the file pointer in SetFilePointer.
    std::mutex& pointerLock() { return pointerLock_; }

  private:
    int fd_;
    bool canRead_;
    bool canWrite_;
    bool hidDevice_ = false;
    bool addReportId_ = false;
    std::mutex pointerLock_;
};

// Code page 932 path -> UTF-8 file system name; false when it does not convert.
bool toFileSystemName(LPCSTR path, std::string* name) {
    size_t n = strlen(path);
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(path[i]) < 0x80;
    try {
        if (ascii || n == 0) {
            name->assign(path, n);
            return true;
        }
        if (n > static_cast<size_t>(INT_MAX)) return false;
        int units =
            MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, path, static_cast<int>(n), nullptr, 0);
        if (units <= 0) return false;
        std::vector<WCHAR> wide(static_cast<size_t>(units));
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, path, static_cast<int>(n), wide.data(),
                            units);
        int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, nullptr,
                                        0, nullptr, nullptr);
        if (bytes <= 0) return false;
        name->resize(static_cast<size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, &(*name)[0], bytes,
                            nullptr, nullptr);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// UTF-8 file system name -> code page 932; false when some character has no code.
bool fromFileSystemName(const std::string& name, std::string* path) {
    if (name.empty()) {
        path->clear();
        return true;
    }
    if (name.size() > static_cast<size_t>(INT_MAX)) return false;
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                                    static_cast<int>(name.size()), nullptr, 0);
    if (units <= 0) return false;
    std::vector<WCHAR> wide(static_cast<size_t>(units));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()),
                        wide.data(), units);
    BOOL defaulted = FALSE;
    int bytes = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0,
                                    nullptr, &defaulted);
    if (bytes <= 0 || defaulted) return false;
    path->resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, &(*path)[0], bytes, nullptr,
                        nullptr);
    return true;
}

bool isDirectory(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Windows tells a missing file in an existing directory (ERROR_FILE_NOT_FOUND) from a missing
// directory on the way (ERROR_PATH_NOT_FOUND).
DWORD notFoundError(const std::string& name) {
    size_t slash = name.find_last_of('/');
    std::string parent = slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
    if (slash != std::string::npos && slash + 1 == name.size()) return ERROR_PATH_NOT_FOUND;
    return isDirectory(parent) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD errorFromErrno(int error, const std::string& name) {
    switch (error) {
        case ENOENT:
            return notFoundError(name);
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ELOOP:
            return ERROR_INVALID_NAME;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EIO:
            return ERROR_READ_FAULT;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

void failWithErrno(int error, const std::string& name = std::string()) {
    SetLastError(errorFromErrno(error, name));
}

std::shared_ptr<FileObject> fileOf(HANDLE handle) {
    return lookupHandleAs<FileObject>(handle);  // sets ERROR_INVALID_HANDLE when not a file
}

int openRetrying(const char* name, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens according to the disposition; *existed tells whether the file was there before.
int openWithDisposition(const std::string& name, int accessFlags, DWORD disposition, mode_t mode,
                        bool* existed) {
    const char* n = name.c_str();
    *existed = false;
    switch (disposition) {
        case CREATE_NEW:
            return openRetrying(n, accessFlags | O_CREAT | O_EXCL, mode);
        case OPEN_EXISTING:
            *existed = true;
            return openRetrying(n, accessFlags, 0);
        case TRUNCATE_EXISTING:
            *existed = true;
            return openRetrying(n, accessFlags | O_TRUNC, 0);
        case CREATE_ALWAYS:
        case OPEN_ALWAYS: {
            // Create exclusively first so that "it existed" is known without a race; when the
            // file is deleted between the two attempts, try again.
            int truncate = disposition == CREATE_ALWAYS ? O_TRUNC : 0;
            for (int attempt = 0; attempt < 8; ++attempt) {
                int fd = openRetrying(n, accessFlags | O_CREAT | O_EXCL, mode);
                if (fd >= 0 || errno != EEXIST) return fd;
                fd = openRetrying(n, accessFlags | truncate, 0);
                if (fd >= 0) {
                    *existed = true;
                    return fd;
                }
                if (errno != ENOENT) return fd;
            }
            errno = EEXIST;
            return -1;
        }
        default:
            errno = EINVAL;
            return -1;
    }
}

bool validPathArgument(LPCSTR path, std::string* name) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (path[0] == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!toFileSystemName(path, name)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

}  // namespace
// One report from a HID device node. hidraw leaves out the id byte of a device without
// numbered reports; Windows hands it over as 0, so it is put back in front.
BOOL readHidReport(FileObject& file, char* buffer, DWORD bytes, LPDWORD bytesRead) {
    if (bytes == 0) return TRUE;
    const DWORD skip = file.addReportId() ? 1 : 0;
    ssize_t got;
    do {
        got = ::read(file.fd(), buffer + skip, bytes - skip);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        failWithErrno(errno);
        return FALSE;
    }
    if (skip != 0) buffer[0] = 0;
    *bytesRead = static_cast<DWORD>(got) + skip;
    return TRUE;
}

}  // namespace kvx::platform

using namespace kvx::platform;

extern "C" HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPVOID, DWORD disposition,
                              DWORD flags, HANDLE) {
    InternalSection section;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool canRead = (access & (GENERIC_READ | kGenericAll)) != 0;
    const bool canWrite = (access & (GENERIC_WRITE | kGenericAll)) != 0;
    if (disposition == TRUNCATE_EXISTING && !canWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string name;
    if (!validPathArgument(path, &name)) return INVALID_HANDLE_VALUE;

    int accessFlags = O_CLOEXEC | (canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY);
    mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    bool existed = false;
    int fd = openWithDisposition(name, accessFlags, disposition, mode, &existed);
    if (fd < 0) {
        failWithErrno(errno, name);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int error = errno;
        ::close(fd);
        failWithErrno(error, name);
        return INVALID_HANDLE_VALUE;
    }
    if (S_ISDIR(st.st_mode)) {
        // A directory is not a file: Windows refuses to open one this way.
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<FileObject> file;
    try {
        file = std::make_shared<FileObject>(fd, canRead, canWrite);
        bool numbered = false;
        if (isHidDeviceNode(name, &numbered)) file->setHidDevice(numbered);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = registerHandle(std::move(file));
    if (handle == nullptr) return INVALID_HANDLE_VALUE;  // the file is closed with its object
    bool reportExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

extern "C" BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD bytesRead,
                         LPVOID overlapped) {
    InternalSection section;
    if (bytesRead != nullptr) *bytesRead = 0;
    std::shared_ptr<FileObject> file = fileOf(handle);
    if (!file) return FALSE;
    if (overlapped != nullptr || bytesRead == nullptr || (buffer == nullptr && bytes != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->canRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* p = static_cast<char*>(buffer);
    if (file->hidDevice()) return readHidReport(*file, p, bytes, bytesRead);
    DWORD total = 0;
    while (total < bytes) {
        ssize_t got = ::read(file->fd(), p + total, bytes - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            *bytesRead = total;
            failWithErrno(errno);
            return FALSE;
        }
        if (got == 0) break;  // end of file: success with fewer bytes
        total += static_cast<DWORD>(got);
    }
    *bytesRead = total;
    return TRUE;
}

extern "C" BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD bytesWritten,
                          LPVOID overlapped) {
    InternalSection section;
    if (bytesWritten != nullptr) *bytesWritten = 0;
    std::shared_ptr<FileObject> file = fileOf(handle);
    if (!file) return FALSE;
    if (overlapped != nullptr || bytesWritten == nullptr || (buffer == nullptr && bytes != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* p = static_cast<const char*>(buffer);
    DWORD total = 0;
    while (total < bytes) {
        ssize_t put = ::write(file->fd(), p + total, bytes - total);
        if (put < 0) {
            if (errno == EINTR) continue;
            *bytesWritten = total;
            SetLastError(errno == EIO ? ERROR_WRITE_FAULT : errorFromErrno(errno, ""));
            return FALSE;
        }
        total += static_cast<DWORD>(put);
    }
    *bytesWritten = total;
    return TRUE;
}

extern "C" DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    InternalSection section;
    std::shared_ptr<FileObject> file = fileOf(handle);
    if (!file) return INVALID_FILE_SIZE;
    struct stat st;
    if (::fstat(file->fd(), &st) != 0) {
        failWithErrno(errno);
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh == nullptr && size > 0xFFFFFFFFull) {
        // The low half alone would be a wrong size; say so instead.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);  // INVALID_FILE_SIZE can be a valid low half
    return static_cast<DWORD>(size);
}

extern "C" DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
    InternalSection section;
    std::shared_ptr<FileObject> file = fileOf(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    if (method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t move = distance;
    if (distanceHigh != nullptr) {
        move = static_cast<int64_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
            static_cast<uint32_t>(distance));
    }
    std::lock_guard<std::mutex> guard(file->pointerLock());
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        off_t current = ::lseek(file->fd(), 0, SEEK_CUR);
        if (current < 0) {
            failWithErrno(errno);
            return INVALID_SET_FILE_POINTER;
        }
        base = current;
    } else if (method == FILE_END) {
        struct stat st;
        if (::fstat(file->fd(), &st) != 0) {
            failWithErrno(errno);
            return INVALID_SET_FILE_POINTER;
        }
        base = st.st_size;
    }
    if ((move > 0 && base > INT64_MAX - move)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t target = base + move;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh == nullptr && target > 0xFFFFFFFELL) {
        // Without the high half the caller could not tell where the pointer went.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(file->fd(), static_cast<off_t>(target), SEEK_SET) < 0) {
        failWithErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(target >> 32);
    SetLastError(ERROR_SUCCESS);  // INVALID_SET_FILE_POINTER can be a valid low half
    return static_cast<DWORD>(target);
}

extern "C" BOOL SetEndOfFile(HANDLE handle) {
    InternalSection section;
    std::shared_ptr<FileObject> file = fileOf(handle);
    if (!file) return FALSE;
    if (!file->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(file->pointerLock());
    off_t current = ::lseek(file->fd(), 0, SEEK_CUR);
    if (current < 0) {
        failWithErrno(errno);
        return FALSE;
    }
    DWORD error = setLengthUnlessMapped(file->fd(), static_cast<uint64_t>(current));
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL FlushFileBuffers(HANDLE handle) {
    InternalSection section;
    std::shared_ptr<FileObject> file = fileOf(handle);
    if (!file) return FALSE;
    if (!file->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::fsync(file->fd()) != 0) {
        SetLastError(errno == EIO ? ERROR_WRITE_FAULT : errorFromErrno(errno, ""));
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL DeleteFileA(LPCSTR path) {
    std::string name;
    if (!validPathArgument(path, &name)) return FALSE;
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) {
        failWithErrno(errno, name);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)) {
        SetLastError(ERROR_ACCESS_DENIED);  // directories and read-only files are not deleted
        return FALSE;
    }
    if (::unlink(name.c_str()) != 0) {
        failWithErrno(errno, name);
        return FALSE;
    }
    return TRUE;
}

namespace {

// Syncs the directory that holds `name`, so that a rename in it is durable.
bool syncParentDirectory(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const std::string parent =
        slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
    const int fd = openRetrying(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

extern "C" BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
    if ((flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from;
    std::string to;
    try {
        if (!validPathArgument(existing, &from) || !validPathArgument(target, &to)) return FALSE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) {
        failWithErrno(errno, from);
        return FALSE;
    }
    if (::lstat(to.c_str(), &st) == 0) {
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        failWithErrno(errno, to);
        return FALSE;
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        bool synced = syncParentDirectory(to);
        const size_t fromSlash = from.find_last_of('/');
        const size_t toSlash = to.find_last_of('/');
        if (from.substr(0, fromSlash == std::string::npos ? 0 : fromSlash) !=
            to.substr(0, toSlash == std::string::npos ? 0 : toSlash)) {
            synced = syncParentDirectory(from) && synced;
        }
        if (!synced) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
    }
    return TRUE;
}

extern "C" DWORD GetFileAttributesA(LPCSTR path) {
    std::string name;
    if (!validPathArgument(path, &name)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) {
        failWithErrno(errno, name);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The folding works on bytes: '/' and '.' are never trail bytes of a double-byte character,
// so a code page 932 path splits into the same components as its characters do. ".." is
// folded lexically (as Windows does), not by following symbolic links.
extern "C" DWORD GetFullPathNameA(LPCSTR path, DWORD bufferBytes, LPSTR buffer, LPSTR* filePart) {
    if (path == nullptr || (bufferBytes > 0 && buffer == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (path[0] == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string result;
    try {
        std::string input;
        if (path[0] != '/') {
            std::vector<char> cwd(PATH_MAX);
            while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
                if (errno != ERANGE) {
                    failWithErrno(errno);
                    return 0;
                }
                cwd.resize(cwd.size() * 2);
            }
            // The current directory's name comes from the file system; it must be
            // expressible in code page 932 for the result to name the same place.
            if (!fromFileSystemName(cwd.data(), &input)) {
                SetLastError(ERROR_INVALID_NAME);
                return 0;
            }
            input += '/';
        }
        input += path;

        std::vector<std::pair<size_t, size_t>> parts;  // offset and length in input
        size_t i = 0;
        while (i < input.size()) {
            while (i < input.size() && input[i] == '/') ++i;
            size_t start = i;
            while (i < input.size() && input[i] != '/') ++i;
            size_t len = i - start;
            if (len == 0 || (len == 1 && input[start] == '.')) continue;
            if (len == 2 && input[start] == '.' && input[start + 1] == '.') {
                if (!parts.empty()) parts.pop_back();
                continue;
            }
            parts.emplace_back(start, len);
        }
        for (const auto& part : parts) {
            result += '/';
            result.append(input, part.first, part.second);
        }
        if (result.empty())
            result = "/";
        else if (input.back() == '/')
            result += '/';  // a trailing separator is kept
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (result.size() >= 0xFFFFFFFFull) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    auto length = static_cast<DWORD>(result.size());
    if (bufferBytes <= length) return length + 1;  // the size needed, terminator included
    memcpy(buffer, result.c_str(), result.size() + 1);
    if (filePart != nullptr) {
        size_t slash = result.find_last_of('/');
        *filePart = slash + 1 == result.size() ? nullptr : buffer + slash + 1;
    }
    return length;
}
