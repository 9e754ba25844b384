// One user dictionary changed by many processes and threads at once: 8 processes of 4 threads
// each register, delete, search and read words for a few seconds, and afterwards the file holds
// exactly the words each thread kept. Writers killed with SIGKILL at random moments leave a file
// that loads and a dictionary the others can still change.
//
// The child side runs in a new copy of this program (the platform's objects are not carried
// across fork), told its role through the environment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kvxlang/dict/user_dictionary_text.h"
#include "kvxlang/kvxlang.h"
#include "lng_test_support.h"

namespace {

constexpr int kProcesses = 8;
constexpr int kThreadsPerProcess = 4;
// Kept short so that the whole suite stays quick; the runs are long enough for thousands of
// changes to overlap.
constexpr int kStressMilliseconds = 3000;
constexpr int kKillRounds = 12;

const char* env(const char* name) {
    return std::getenv(name);
}

// The n-th full-width katakana (n < 85), as Shift_JIS.
std::string katakana(int n) {
    const int trail = 0x40 + n + (n >= 0x3F ? 1 : 0);  // 0x7F is no trail byte
    return {static_cast<char>(0x83), static_cast<char>(trail)};
}

// The words of one thread begin with a prefix of their own.
std::string prefixOf(int process, int thread) {
    return lngtest::sjis("語") + katakana(process) + katakana(thread);
}

std::string wordOf(int process, int thread, int n) {
    return prefixOf(process, thread) + katakana(n / 6400 % 80) + katakana(n / 80 % 80) +
           katakana(n % 80);
}

LNG2_HANDLE openHandle(const std::string& path) {
    Lng2DictionarySet set{};
    set.systemPath = KVX_TEST_DICTIONARY_DIR "/system_basic.dic";
    set.userPath[0] = path.c_str();
    LNG2_HANDLE handle = nullptr;
    if (LNG2_createA(&handle, &set, 1) != 0 || set.failed != 0) return nullptr;
    return handle;
}

const char* slotOne() {
    return reinterpret_cast<const char*>(1);
}

int32_t change(LNG2_HANDLE handle, bool add, const std::string& surface) {
    static const std::string reading = lngtest::sjis("ゴ");
    Lng2WordRecord word{slotOne(), surface.c_str(), reading.c_str(), 1, 0, 0, nullptr};
    return add ? LNG2_appendWordA(handle, &word) : LNG2_deleteWordA(handle, &word);
}

// The number of words whose surface begins with `prefix` (all words when empty), or -1.
long countWords(LNG2_HANDLE handle, const std::string& prefix) {
    Lng2WordRecord word{slotOne(), prefix.empty() ? nullptr : prefix.c_str(), nullptr, 0, 0, 0,
                        nullptr};
    if (LNG2_searchWordA(handle, &word) != 0) return -1;
    LNG2_freeMem(word.hits);
    return static_cast<long>(word.hitCount);
}

bool analyse(LNG2_HANDLE handle, const std::string& text) {
    Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
    const int32_t code = LNG2_analyzeA(handle, &record, nullptr, 0);
    LNG2_freeMem(record.result);
    return code == 0;
}

// One thread of a stress process: changes its own words and checks that it sees exactly
// them. Returns the number of words it kept, or -1 after a failure.
long stressThread(const std::string& path, int process, int thread,
                  std::chrono::steady_clock::time_point deadline) {
    LNG2_HANDLE handle = openHandle(path);
    if (handle == nullptr) return -1;
    std::vector<std::string> live;
    long result = 0;
    for (int n = 0; std::chrono::steady_clock::now() < deadline; ++n) {
        bool ok = true;
        switch (n % 4) {
            case 0:
            case 1:
                live.push_back(wordOf(process, thread, n));
                ok = change(handle, true, live.back()) == 0;
                break;
            case 2:
                if (!live.empty()) {
                    ok = change(handle, false, live.front()) == 0;
                    live.erase(live.begin());
                }
                break;
            default:
                ok = countWords(handle, prefixOf(process, thread)) ==
                         static_cast<long>(live.size()) &&
                     analyse(handle, lngtest::sjis("日本") + (live.empty() ? "" : live.back()));
                break;
        }
        if (!ok) {
            std::fprintf(stderr, "thread %d.%d failed at step %d\n", process, thread, n);
            result = -1;
            break;
        }
    }
    if (result == 0) result = static_cast<long>(live.size());
    LNG2_destroy(handle);
    return result;
}

TEST(UserDictionaryProcesses, ChildSide) {
    if (env("KVX_USERDIC_ROLE") == nullptr) GTEST_SKIP() << "runs as a child process only";
    const std::string role = env("KVX_USERDIC_ROLE");
    const std::string path = env("KVX_USERDIC_PATH");
    const int process = std::atoi(env("KVX_USERDIC_INDEX"));
    if (role == "stress") {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(std::atoi(env("KVX_USERDIC_MS")));
        std::vector<long> kept(kThreadsPerProcess, -1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreadsPerProcess; ++t) {
            threads.emplace_back([&, t] {
                kept[static_cast<size_t>(t)] = stressThread(path, process, t, deadline);
            });
        }
        long total = 0;
        for (int t = 0; t < kThreadsPerProcess; ++t) {
            threads[static_cast<size_t>(t)].join();
            ASSERT_GE(kept[static_cast<size_t>(t)], 0) << "thread " << t;
            total += kept[static_cast<size_t>(t)];
        }
        std::printf("kept %ld\n", total);
        std::fflush(stdout);
    } else if (role == "writer") {
        // Changes words until it is killed.
        LNG2_HANDLE handle = openHandle(path);
        ASSERT_NE(handle, nullptr);
        std::printf("started\n");
        std::fflush(stdout);
        for (int n = 0;; ++n) {
            change(handle, true, wordOf(process, 0, n));
            if (n >= 3) change(handle, false, wordOf(process, 0, n - 3));
            analyse(handle, lngtest::sjis("日本") + wordOf(process, 0, n));
        }
    }
}

// A child process in one role; its standard output is read through a pipe.
class Child {
  public:
    Child(const char* role, const std::string& path, int index) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            setenv("KVX_USERDIC_ROLE", role, 1);
            setenv("KVX_USERDIC_PATH", path.c_str(), 1);
            setenv("KVX_USERDIC_INDEX", std::to_string(index).c_str(), 1);
            setenv("KVX_USERDIC_MS", std::to_string(kStressMilliseconds).c_str(), 1);
            execl("/proc/self/exe", "user_dictionary_child",
                  "--gtest_filter=UserDictionaryProcesses.ChildSide", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        output_ = fdopen(out[0], "r");
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) kill();
        if (output_ != nullptr) std::fclose(output_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0 && output_ != nullptr; }
    // The value of the first line that starts with `key`, or empty when the child ends first.
    std::string lineAfter(const std::string& key) {
        char buffer[512];
        while (output_ != nullptr && std::fgets(buffer, sizeof buffer, output_) != nullptr) {
            const std::string line(buffer);
            if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
        }
        return {};
    }
    // The exit status of the child once it has ended.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        wait();
    }

  private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    bool reaped_ = false;
};

class UserDictionaryProcessesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (env("KVX_USERDIC_ROLE") != nullptr) GTEST_SKIP();
        dir_ = std::filesystem::temp_directory_path() /
               ("kvxlang_userdic_processes_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "shared.dic").string();
        std::ofstream(path_, std::ios::binary) << lngtest::kEmptyUserDictionary;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The words of the file on disk as it would load now; -1 when it does not load.
    long wordsOnDisk() const {
        std::ifstream in(path_, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::vector<uint8_t> area(kvxlang::kUserEntryAreaBytes);
        uint32_t used = 0;
        if (kvxlang::parseUserDictionaryText(reinterpret_cast<const uint8_t*>(text.data()),
                                             text.size(), area.data(), area.size(), &used) != 0) {
            return -1;
        }
        std::string back;
        if (kvxlang::formatUserDictionaryText(area.data(), used, &back) != 0) return -1;
        long lines = 0;
        for (char c : back) lines += c == '\n';
        return lines - 1;  // the header
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(UserDictionaryProcessesTest, ManyProcessesAndThreadsChangeOneDictionaryWithoutLoss) {
    std::vector<std::unique_ptr<Child>> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(std::make_unique<Child>("stress", path_, p));
        ASSERT_TRUE(children.back()->started());
    }
    long kept = 0;
    for (int p = 0; p < kProcesses; ++p) {
        const std::string value = children[static_cast<size_t>(p)]->lineAfter("kept ");
        const int status = children[static_cast<size_t>(p)]->wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << p;
        ASSERT_FALSE(value.empty()) << "process " << p;
        kept += std::atol(value.c_str());
    }
    EXPECT_GT(kept, 0);
    std::printf("[     INFO ] %ld words kept by %d threads\n", kept,
                kProcesses * kThreadsPerProcess);
    EXPECT_EQ(wordsOnDisk(), kept);
    // Every holder has gone: a new handle loads the file again and finds the same words.
    LNG2_HANDLE handle = openHandle(path_);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(countWords(handle, ""), kept);
    LNG2_destroy(handle);
}

TEST_F(UserDictionaryProcessesTest, WritersKilledAtAnyMomentLeaveADictionaryThatLoads) {
    // This process holds the dictionary throughout, so that its section outlives the writers.
    LNG2_HANDLE handle = openHandle(path_);
    ASSERT_NE(handle, nullptr);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(5, 120);
    const std::string probe = lngtest::sjis("試験");
    for (int round = 0; round < kKillRounds; ++round) {
        SCOPED_TRACE(round);
        Child writer("writer", path_, round + 1);
        ASSERT_TRUE(writer.started());
        ASSERT_EQ(writer.lineAfter("started"), "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        writer.kill();
        EXPECT_GE(wordsOnDisk(), 0) << "the file must always load";
        // Nobody is locked out, and the shared words are still whole.
        EXPECT_EQ(change(handle, true, probe), 0);
        EXPECT_EQ(change(handle, false, probe), 0);
        EXPECT_GE(countWords(handle, ""), 0);
        EXPECT_EQ(wordsOnDisk(), countWords(handle, ""));
    }
    LNG2_destroy(handle);
}

}  // namespace
