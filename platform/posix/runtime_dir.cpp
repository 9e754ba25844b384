#include "platform/posix/runtime_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/posix/suspension.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

// True when the open directory may hold this user's names: ours, and closed to everyone else.
bool isPrivateDirectory(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 0777) == 0700;
}

int openDirectory(int at, const char* path) {
    int fd;
    do {
        fd = openat(at, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Makes (if need be) and opens `leaf` inside `parent`; -1 unless the result is private.
int privateSubdirectory(int parent, const char* leaf) {
    if (mkdirat(parent, leaf, 0700) != 0 && errno != EEXIST) return -1;
    int fd = openDirectory(parent, leaf);
    if (fd >= 0 && !isPrivateDirectory(fd)) {
        close(fd);
        fd = -1;
    }
    return fd;
}

int fromSessionDirectory(const char* session) {
    if (session == nullptr || session[0] != '/') return -1;
    int parent = openDirectory(AT_FDCWD, session);
    if (parent < 0) return -1;
    int fd = -1;
    struct stat info;
    // The session directory itself must be the user's own and closed to others.
    if (fstat(parent, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0) {
        fd = privateSubdirectory(parent, "kvx");
    }
    close(parent);
    return fd;
}

int fromSharedDirectory(const char* base) {
    int parent = openDirectory(AT_FDCWD, base);
    if (parent < 0) return -1;
    const std::string leaf = "kvx-" + std::to_string(static_cast<unsigned>(geteuid()));
    int fd = privateSubdirectory(parent, leaf.c_str());
    close(parent);
    return fd;
}

struct Cache {
    std::mutex lock;
    std::string session;  // the $XDG_RUNTIME_DIR the descriptor was found for
    int fd = -1;
};

Cache& cache() {
    static Cache* c = new Cache;  // outlives every static destructor
    return *c;
}

}  // namespace

int runtimeDirectory(DWORD* error) {
    InternalSection section;
    const char* variable = getenv("XDG_RUNTIME_DIR");
    const std::string session = variable != nullptr ? variable : "";
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    struct stat info;
    // The directory found before, unless it has been removed since.
    if (c.fd >= 0 && c.session == session && fstat(c.fd, &info) == 0 && info.st_nlink > 0) {
        return c.fd;
    }
    int fd = fromSessionDirectory(variable);
    if (fd < 0) fd = fromSharedDirectory("/dev/shm");
    if (fd < 0) fd = fromSharedDirectory("/tmp");
    if (fd < 0) {
        *error = ERROR_ACCESS_DENIED;
        return -1;
    }
    // A descriptor found for an earlier value stays open: another thread may be using it.
    c.fd = fd;
    c.session = session;
    return fd;
}

}  // namespace kvx::platform
