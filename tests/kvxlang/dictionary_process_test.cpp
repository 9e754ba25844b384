// Dictionaries between processes: the reader/writer lock orders two processes, a holder killed
// with SIGKILL does not lock the others out, and a user dictionary's section is loaded by its
// first opener and shared with the second, which waits while the first still holds the lock.
//
// The child side runs in a new copy of this program (the platform's objects are not carried
// across fork), told its role through the environment; it reports on standard output and waits
// for a byte on standard input before it lets go.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "kvxlang/dict/dictionary_lock.h"
#include "kvxlang/dict/dictionary_manager.h"
#include "kvxlang/dict/user_dictionary_text.h"
#include "lng_test_support.h"

using namespace kvxlang;
using lngtest::sjis;

namespace {

const char* childRole() {
    return std::getenv("KVX_DICTIONARY_CHILD");
}
const char* childPath() {
    return std::getenv("KVX_DICTIONARY_PATH");
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void waitForParent() {
    char go = 0;
    (void)!read(STDIN_FILENO, &go, 1);
}

// The child: takes a lock or opens a user dictionary as its role says, reports, and waits.
TEST(DictionaryProcesses, ChildSide) {
    if (childRole() == nullptr) GTEST_SKIP() << "runs as a child process only";
    const std::string role = childRole();
    if (role == "shared" || role == "exclusive") {
        DictionaryLockGuard lock(
            role == "shared" ? DictionaryLock::kShared : DictionaryLock::kExclusive, childPath());
        ASSERT_EQ(lock.code(), 0);
        say("held");
        waitForParent();
        say("released");
    } else if (role == "open") {
        DictionaryManager manager;
        ASSERT_EQ(manager.start(), 0);
        UserDictionaryRef dictionary;
        ASSERT_EQ(manager.openUser(childPath(), &dictionary, false), 0);
        std::string text;
        ASSERT_EQ(formatUserDictionaryText(dictionary->entries(), dictionary->usedSize(), &text),
                  0);
        // One line: the words as file text, line ends shown as "|".
        for (char& c : text) {
            if (c == '\r') c = '|';
        }
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        say(("opened " + text).c_str());
        waitForParent();
    }
}

// A child process in one role, with pipes to its standard input and output.
class Child {
  public:
    Child(const char* role, const std::string& path) {
        // A child that has ended must not take this process with it on a late write.
        signal(SIGPIPE, SIG_IGN);
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            setenv("KVX_DICTIONARY_CHILD", role, 1);
            setenv("KVX_DICTIONARY_PATH", path.c_str(), 1);
            execl("/proc/self/exe", "dictionary_child",
                  "--gtest_filter=DictionaryProcesses.ChildSide", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        toChild_ = toChild[1];
        fromChild_ = fdopen(fromChild[0], "r");
    }
    ~Child() {
        if (toChild_ >= 0) close(toChild_);
        if (fromChild_ != nullptr) std::fclose(fromChild_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0 && fromChild_ != nullptr; }

    // The next line the child says that starts with `prefix` (the test banner is passed
    // over); empty when the child ends first.
    std::string awaitLine(const char* prefix) {
        char line[4096];
        while (fromChild_ != nullptr && std::fgets(line, sizeof line, fromChild_)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (text.rfind(prefix, 0) == 0) return text;
        }
        return std::string();
    }
    void letGo() {
        if (toChild_ >= 0) (void)!write(toChild_, "g", 1);
    }
    // Waits for the child to end; true when it exited with status 0.
    bool finishedCleanly() {
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return false;
        reaped_ = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    void killHard() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    FILE* fromChild_ = nullptr;
    bool reaped_ = false;
};

std::string uniquePath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("kvxlang_proc_" + std::to_string(getpid()) + "_" + name + ".dic"))
        .string();
}

// Takes the lock in a thread of this process; `taken` turns true once it is held.
class LockTaker {
  public:
    LockTaker(DictionaryLock::Mode mode, const std::string& path)
        : thread_([this, mode, path] {
              DictionaryLockGuard lock(mode, path);
              code_ = lock.code();
              taken_ = true;
              while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }) {}
    ~LockTaker() {
        done_ = true;
        thread_.join();
    }
    bool taken() const { return taken_; }
    int32_t code() const { return code_; }
    // Waits up to 20 s; false when the lock was not taken by then.
    bool awaitTaken() const {
        for (int i = 0; i < 20000 && !taken_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return taken_;
    }

  private:
    std::atomic<bool> taken_{false};
    std::atomic<bool> done_{false};
    std::atomic<int32_t> code_{0};
    std::thread thread_;
};

TEST(DictionaryProcesses, EachModeWaitsForTheOtherProcessAsItMust) {
    if (childRole() != nullptr) GTEST_SKIP();
    struct Case {
        const char* childMode;
        DictionaryLock::Mode ownMode;
        bool waits;
    };
    const Case kCases[] = {
        {"shared", DictionaryLock::kExclusive, true},
        {"exclusive", DictionaryLock::kShared, true},
        {"exclusive", DictionaryLock::kExclusive, true},
        {"shared", DictionaryLock::kShared, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.childMode) + " held by the other process");
        const std::string path = uniquePath(c.childMode);
        Child child(c.childMode, path);
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.awaitLine("held"), "held");
        LockTaker taker(c.ownMode, path);
        if (c.waits) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(taker.taken()) << "taken while the other process held the lock";
            child.letGo();
            EXPECT_EQ(child.awaitLine("released"), "released");
        }
        EXPECT_TRUE(taker.awaitTaken());
        EXPECT_EQ(taker.code(), 0);
        if (!c.waits) child.letGo();
        EXPECT_TRUE(child.finishedCleanly());
    }
}

TEST(DictionaryProcesses, AHolderKilledWithSigkillLocksNobodyOut) {
    if (childRole() != nullptr) GTEST_SKIP();
    for (const char* mode : {"exclusive", "shared"}) {
        SCOPED_TRACE(mode);
        const std::string path = uniquePath(mode);
        Child child(mode, path);
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.awaitLine("held"), "held");
        child.killHard();
        // A writer gets the lock: the dead writer's mutex is abandoned to it, the dead
        // reader's count and handle are reclaimed.
        LockTaker writer(DictionaryLock::kExclusive, path);
        EXPECT_TRUE(writer.awaitTaken());
        EXPECT_EQ(writer.code(), 0);
    }
}

class SharedUserDictionary : public ::testing::Test {
  protected:
    void SetUp() override {
        if (childRole() != nullptr) GTEST_SKIP();
        path_ = uniquePath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(path_, std::ios::binary)
            << "[LinguisticDictionary]\r\n" + sjis("書く,カク,11") + "\r\n";
    }
    void TearDown() override { std::remove(path_.c_str()); }

    std::string path_;
};

TEST_F(SharedUserDictionary, TheSecondProcessAttachesToWhatTheFirstLoaded) {
    DictionaryManager manager;
    ASSERT_EQ(manager.start(), 0);
    UserDictionaryRef dictionary;
    ASSERT_EQ(manager.openUser(path_.c_str(), &dictionary, false), 0);
    // The file changes on disk; the other process must not read it again.
    std::ofstream(path_, std::ios::binary)
        << "[LinguisticDictionary]\r\n" + sjis("見る,ミル,12") + "\r\n";
    Child child("open", path_);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.awaitLine("opened"),
              "opened [LinguisticDictionary]|" + sjis("書く,カク,11") + "|");
    child.letGo();
    EXPECT_TRUE(child.finishedCleanly());

    // With every holder gone, the next opener reads the file.
    manager.releaseUser(&dictionary);
    Child next("open", path_);
    ASSERT_TRUE(next.started());
    EXPECT_EQ(next.awaitLine("opened"),
              "opened [LinguisticDictionary]|" + sjis("見る,ミル,12") + "|");
    next.letGo();
    EXPECT_TRUE(next.finishedCleanly());
}

TEST_F(SharedUserDictionary, AnOpenerWaitsWhileTheLockIsHeld) {
    // While this process holds the dictionary's lock (as a first opener does while it loads),
    // another process's open does not get through to the section.
    auto lock = std::make_unique<DictionaryLockGuard>(DictionaryLock::kExclusive,
                                                      std::filesystem::path(path_).string());
    ASSERT_EQ(lock->code(), 0);
    Child child("open", path_);
    ASSERT_TRUE(child.started());
    std::atomic<bool> opened{false};
    std::string line;
    std::thread reader([&] {
        line = child.awaitLine("opened");
        opened = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(opened) << "opened while the lock was held";
    lock.reset();
    reader.join();
    EXPECT_EQ(line, "opened [LinguisticDictionary]|" + sjis("書く,カク,11") + "|");
    child.letGo();
    EXPECT_TRUE(child.finishedCleanly());
}

}  // namespace
