// Named objects shared between processes: the private directory that keeps other users away
// from the names.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <set>
#include <string>

#include "platform/win32.h"

namespace {

constexpr DWORD kGenerous = 10000;  // ms: never reached unless something hangs

std::string uniqueName(const char* tag) {
    return "Local\\kvx-shared-test/" + std::to_string(getpid()) + "/" + tag;
}

// Every test keeps its objects in a runtime directory of its own.
class SharedObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvx-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        if (const char* before = getenv("XDG_RUNTIME_DIR")) before_ = before;
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        if (runtime_.empty()) return;
        if (before_.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", before_.c_str(), 1);
        }
        std::string cleanup = "rm -rf '" + runtime_ + "'";
        EXPECT_EQ(std::system(cleanup.c_str()), 0);
    }
    std::string objectDirectory() const { return runtime_ + "/kvx"; }

    std::string runtime_;
    std::string before_;
};

// A runtime directory that others may enter, or that someone else made, is never used.
TEST_F(SharedObjects, DirectoriesOthersCanReachAreNotUsed) {
    struct Case {
        const char* name;
        mode_t sessionMode;
        uid_t subdirectoryOwner;  // 0: made by the layer itself
    };
    const bool root = geteuid() == 0;
    const Case kCases[] = {
        {"session directory open to others", 0755, 0},
        {"subdirectory made by another user", 0700, root ? 4242u : 0u},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.sessionMode == 0700 && !root) continue;  // needs chown
        ASSERT_EQ(chmod(runtime_.c_str(), c.sessionMode), 0);
        if (c.subdirectoryOwner != 0) {
            ASSERT_EQ(mkdir(objectDirectory().c_str(), 0700), 0);
            ASSERT_EQ(chown(objectDirectory().c_str(), c.subdirectoryOwner, 0), 0);
        }
        HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                            uniqueName(c.name).c_str());
        ASSERT_NE(section, nullptr) << "a private directory of the layer's own is used instead";
        DIR* dir = opendir(objectDirectory().c_str());
        int files = 0;
        while (dir != nullptr && readdir(dir) != nullptr) ++files;
        if (dir != nullptr) closedir(dir);
        EXPECT_LE(files, 2) << "nothing but . and ..";
        CloseHandle(section);
        rmdir(objectDirectory().c_str());
        chmod(runtime_.c_str(), 0700);
    }
}

// The names of the object directory, before and after making one object.
std::set<std::string> entriesOf(const std::string& path) {
    std::set<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

std::string newEntry(const std::set<std::string>& before, const std::set<std::string>& after) {
    for (const std::string& name : after) {
        if (before.count(name) == 0) return name;
    }
    return "";
}

bool lockByte(int fd, short type, off_t byte) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// While one name is being attached (another process holds its lock), the other mappings of the
// process go on; and a name whose file is not the user's own is refused without waiting.
TEST_F(SharedObjects, OneNameHeldUpDoesNotHoldUpOthers) {
    const std::string held = uniqueName("held");
    auto before = entriesOf(objectDirectory());
    HANDLE section =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, held.c_str());
    ASSERT_NE(section, nullptr);
    const std::string file =
        objectDirectory() + "/" + newEntry(before, entriesOf(objectDirectory()));
    // Another holder keeps the section alive, then holds its lock as an attaching process would.
    int other = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_TRUE(lockByte(other, F_RDLCK, 1));
    CloseHandle(section);
    ASSERT_TRUE(lockByte(other, F_WRLCK, 0));

    auto blocked = std::async(std::launch::async, [&] {
        HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, held.c_str());
        if (h != nullptr) CloseHandle(h);
        return h != nullptr;
    });
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    auto unrelated = std::async(std::launch::async, [&] {
        HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                      uniqueName("unrelated").c_str());
        if (h != nullptr) CloseHandle(h);
        return h != nullptr;
    });
    ASSERT_EQ(unrelated.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "an unrelated name waited for the held one";
    EXPECT_TRUE(unrelated.get());
    lockByte(other, F_UNLCK, 0);
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(blocked.get());

    if (geteuid() == 0) {
        // The file now belongs to someone else, who holds its lock: refused at once.
        ASSERT_EQ(fchown(other, 4242, 4242), 0);
        ASSERT_TRUE(lockByte(other, F_WRLCK, 0));
        auto refused = std::async(std::launch::async, [&] {
            SetLastError(0);
            HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, held.c_str());
            return h == nullptr ? GetLastError() : ERROR_SUCCESS;
        });
        ASSERT_EQ(refused.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "waited on a file of another user";
        EXPECT_EQ(refused.get(), ERROR_ACCESS_DENIED);
    }
    close(other);
}

}  // namespace
