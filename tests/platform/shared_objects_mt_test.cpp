// Named mutexes, semaphores and sections shared between processes: exclusion and hand-over
// across processes, what a process killed while holding them leaves behind, and the private
// directory that keeps other users away from the names.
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

const char* childName() {
    return std::getenv("KVX_SHARED_CHILD");
}

std::string uniqueName(const char* tag) {
    return "Local\\kvx-shared-test/" + std::to_string(getpid()) + "/" + tag;
}

// Every test keeps its objects in a runtime directory of its own.
class SharedObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        if (childName() != nullptr) return;  // a child keeps its parent's directory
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

// A child process: this test program again, running one of the child tests below. It reports
// ready by writing a byte to the pipe whose descriptor it finds in KVX_SHARED_READY.
struct Child {
    pid_t pid = -1;
    int ready = -1;  // read end

    Child(const char* test, const std::string& name) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            setenv("KVX_SHARED_CHILD", name.c_str(), 1);
            setenv("KVX_SHARED_READY", std::to_string(fds[1]).c_str(), 1);
            std::string filter = std::string("--gtest_filter=SharedChild.") + test;
            execl("/proc/self/exe", "shared_child", filter.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        ready = fds[0];
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (ready >= 0) close(ready);
    }
    bool awaitReady() {
        struct pollfd p = {ready, POLLIN, 0};
        char byte = 0;
        return poll(&p, 1, kGenerous) == 1 && read(ready, &byte, 1) == 1 && byte == 'r';
    }
    void killNow() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // The child's exit status (-1 when it did not exit normally).
    int finish() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

void reportReady() {
    const char* fd = std::getenv("KVX_SHARED_READY");
    if (fd != nullptr) {
        char byte = 'r';
        if (write(std::atoi(fd), &byte, 1) != 1) _exit(120);
    }
}

TEST_F(SharedObjects, KilledHolderLeavesTheMutexAbandonedAndItsCountsBack) {
    const std::string mutexName = uniqueName("mutex");
    const std::string semaphoreName = uniqueName("readers");
    HANDLE readers = CreateSemaphoreA(nullptr, 2, 2, semaphoreName.c_str());
    ASSERT_NE(readers, nullptr);
    Child child("HoldsMutexAndCounts", uniqueName(""));
    ASSERT_TRUE(child.awaitReady());

    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, mutexName.c_str());
    ASSERT_NE(mutex, nullptr) << "made by the child";
    EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(readers, 50), WAIT_TIMEOUT);
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreA(nullptr, 1, 1, mutexName.c_str()), nullptr) << "a mutex's name";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Only this user may reach the objects.
    struct stat info;
    ASSERT_EQ(stat(objectDirectory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    DIR* dir = opendir(objectDirectory().c_str());
    ASSERT_NE(dir, nullptr);
    int files = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        ASSERT_EQ(stat((objectDirectory() + "/" + entry->d_name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << entry->d_name;
        ++files;
    }
    closedir(dir);
    EXPECT_EQ(files, 2);

    child.killNow();
    EXPECT_EQ(WaitForSingleObject(mutex, kGenerous), WAIT_ABANDONED_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "owned, and re-entered";
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(readers, kGenerous), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(readers, kGenerous), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(readers, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(readers, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(readers, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);

    // A name exists exactly while some process holds it.
    CloseHandle(mutex);
    CloseHandle(readers);
    SetLastError(0);
    EXPECT_EQ(OpenSemaphoreA(SYNCHRONIZE, FALSE, semaphoreName.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, mutexName.c_str()), nullptr);
}

TEST_F(SharedObjects, MutexAndCountsPassBetweenLiveProcesses) {
    const std::string mutexName = uniqueName("mutex");
    HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE readers = CreateSemaphoreA(nullptr, 0, 1024, uniqueName("readers").c_str());
    ASSERT_NE(readers, nullptr);
    Child child("WaitsForMutexAndCount", uniqueName(""));
    ASSERT_TRUE(child.awaitReady());  // the child found the mutex taken
    Sleep(50);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseSemaphore(readers, 1, nullptr));
    EXPECT_EQ(child.finish(), 0);
    // The child released the mutex, and ended with the count taken: the count comes back.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(readers, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(readers, 0), WAIT_TIMEOUT);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    CloseHandle(readers);
}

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

// Child halves; they run only when started by a test above.
TEST(SharedChild, HoldsMutexAndCounts) {
    if (!childName()) GTEST_SKIP() << "runs as a child process only";
    const std::string prefix = childName();
    HANDLE mutex = CreateMutexA(nullptr, FALSE, (prefix + "mutex").c_str());
    if (mutex == nullptr || GetLastError() != ERROR_SUCCESS) _exit(2);
    if (WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) _exit(3);
    HANDLE readers = OpenSemaphoreA(SYNCHRONIZE, FALSE, (prefix + "readers").c_str());
    if (readers == nullptr) _exit(4);
    if (WaitForSingleObject(readers, 0) != WAIT_OBJECT_0) _exit(5);
    if (WaitForSingleObject(readers, 0) != WAIT_OBJECT_0) _exit(6);
    reportReady();
    Sleep(INFINITE);
}

TEST(SharedChild, WaitsForMutexAndCount) {
    if (!childName()) GTEST_SKIP() << "runs as a child process only";
    const std::string prefix = childName();
    // Made by the parent, which owns it: the request to own it is ignored.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, (prefix + "mutex").c_str());
    if (mutex == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) _exit(2);
    if (WaitForSingleObject(mutex, 0) != WAIT_TIMEOUT) _exit(3);
    HANDLE readers = CreateSemaphoreA(nullptr, 1024, 1024, (prefix + "readers").c_str());
    if (readers == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) _exit(4);
    if (WaitForSingleObject(readers, 0) != WAIT_TIMEOUT) _exit(5);
    reportReady();
    HANDLE both[] = {mutex, readers};
    if (WaitForMultipleObjects(2, both, TRUE, kGenerous) != WAIT_OBJECT_0) _exit(6);
    if (!ReleaseMutex(mutex)) _exit(7);
    _exit(0);  // ends without giving the count back
}

}  // namespace
