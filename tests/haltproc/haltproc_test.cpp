// Haltproc against real child processes: which one ends, which ones stay, and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "haltproc/halt_process.h"

namespace {

namespace fs = std::filesystem;
using kvx::haltproc::executableName;

TEST(ExecutableName, TakesFileNameAndExtension) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case kCases[] = {
        {"C:\\Program Files\\Sorello\\Sorello.exe", "Sorello.exe"},
        {"/usr/bin/sleep", "sleep"},
        {"D:notes.txt", "notes.txt"},
        {"plain", "plain"},
        {"/trailing/", ""},
        {"", ""},
    };
    for (const Case& c : kCases) EXPECT_STREQ(executableName(c.path), c.name) << c.path;
}

// A directory holding copies of programs under names no other process on the machine has.
class HaltprocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvx_haltproc_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        chmod(dir_.c_str(), 0755);
        tag_ = std::to_string(getpid());
    }
    void TearDown() override {
        for (pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        fs::remove_all(dir_);
    }

    // Copies a program into the directory under the given name; returns its path.
    std::string copyProgram(const std::string& from, const std::string& name) {
        std::string to = dir_ + "/" + name;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        chmod(to.c_str(), 0755);
        return to;
    }

    // Starts a long sleep under the given executable name, as the given user when uid >= 0.
    pid_t startSleeper(const std::string& name, int uid = -1) {
        std::string path = dir_ + "/" + name;
        if (!fs::exists(path)) copyProgram("/bin/sleep", name);
        pid_t child = fork();
        if (child == 0) {
            if (uid >= 0 && setuid(static_cast<uid_t>(uid)) != 0) _exit(127);
            execl(path.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        children_.push_back(child);
        waitUntilExecuted(child, path);
        return child;
    }

    // Runs Haltproc with the given arguments; returns its exit status, or -1 when it did
    // not exit normally.
    static int runHaltproc(const std::vector<std::string>& args,
                           const std::string& program = HALTPROC_PATH) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t child = fork();
        if (child == 0) {
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // True when the child has been killed (and reaps it); false when it still runs.
    static bool ended(pid_t child) {
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            pid_t r = waitpid(child, &status, WNOHANG);
            if (r == child) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    const std::string& tag() const { return tag_; }

  private:
    // Waits until the child runs the new program, so the snapshot sees its final name.
    static void waitUntilExecuted(pid_t child, const std::string& path) {
        std::string link = "/proc/" + std::to_string(child) + "/exe";
        for (int i = 0; i < 400; ++i) {
            std::error_code error;
            if (fs::read_symlink(link, error) == path) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string dir_;
    std::string tag_;
    std::vector<pid_t> children_;
};

TEST_F(HaltprocTest, EndsTheNamedProcessMatchingCaseAndLeavesOthers) {
    struct Case {
        const char* argument;  // "@" stands for the sleeper's name
        bool upper;            // the argument is the name in capitals
        bool ends;
    };
    const Case kCases[] = {
        {"@", false, true},      {"@", true, true},
        {"@ ", false, false},  // a trailing blank belongs to the name
        {"@.exe", false, false}, {"kvx_no_such_process", false, false},
    };
    int n = 0;
    for (const Case& c : kCases) {
        std::string name = "kvx_victim_" + tag() + "_" + std::to_string(n++);
        pid_t sleeper = startSleeper(name);
        std::string argument = c.argument;
        std::string target = name;
        if (c.upper) {
            for (char& ch : target) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        }
        if (argument.rfind("@", 0) == 0) argument = target + argument.substr(1);
        EXPECT_EQ(runHaltproc({argument}), 0) << argument;
        EXPECT_EQ(ended(sleeper), c.ends) << "argument \"" << argument << "\"";
    }
}

TEST_F(HaltprocTest, EndsOnlyTheFirstListedOfTwo) {
    std::string name = "kvx_twin_" + tag();
    pid_t a = startSleeper(name);
    pid_t b = startSleeper(name);
    // The walk lists processes by ascending id.
    pid_t first = a < b ? a : b;
    pid_t second = a < b ? b : a;
    EXPECT_EQ(runHaltproc({name}), 0);
    EXPECT_TRUE(ended(first));
    EXPECT_FALSE(ended(second));
}

TEST_F(HaltprocTest, EmptyCommandLineExitsZero) {
    EXPECT_EQ(runHaltproc({}), 0);
    EXPECT_EQ(runHaltproc({"   "}), 0);
    EXPECT_EQ(kvx::haltproc::haltProcessByName(""), 0);
}

TEST_F(HaltprocTest, NeverEndsItself) {
    std::string name = "kvx_selfhalt_" + tag();
    std::string program = copyProgram(HALTPROC_PATH, name);
    EXPECT_EQ(runHaltproc({name}, program), 0);  // -1 if it had killed itself
}

TEST_F(HaltprocTest, NeverEndsAnotherUsersProcess) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    std::string name = "kvx_other_" + tag();
    pid_t stranger = startSleeper(name, 65534);
    pid_t own = startSleeper(name);
    ASSERT_LT(stranger, own) << "the other user's process should be listed first";
    EXPECT_EQ(runHaltproc({name}), 0);
    EXPECT_FALSE(ended(stranger));
    EXPECT_TRUE(ended(own));  // the walk goes on past the other user's process
}

}  // namespace
