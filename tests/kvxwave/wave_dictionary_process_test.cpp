// Two processes using one wave dictionary: each sees the same voice data, and one process
// letting go of its share leaves the other reading it undisturbed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvxwave/wavedic/wave_dictionary.h"
#include "tests/kvxwave/wave_dictionary_fixture.h"

namespace kvx::wave::wavedic {
namespace {

using testing::buildImage;
using testing::TempFile;
using tools::wavedic::makeSyntheticVoice;

constexpr uint32_t kProbe = 400;

// A checksum over the first samples and the first unit's segment list.
bool fingerprint(WaveDictionary& dictionary, uint64_t* sum) {
    std::vector<int16_t> samples(kProbe);
    if (!dictionary.readSamples(0, kProbe, samples.data())) return false;
    uint64_t h = 1469598103934665603ull;
    for (int16_t s : samples) h = (h ^ static_cast<uint16_t>(s)) * 1099511628211ull;
    uint32_t unit = 0;
    std::vector<Segment> segments;
    if (!dictionary.unitEntry(0, 0, &unit) || !dictionary.segmentList(unit, &segments))
        return false;
    h = (h ^ segments.size()) * 1099511628211ull;
    *sum = h;
    return true;
}

const char* childPath() {
    return std::getenv("KVX_WAVEDIC_CHILD");
}

// The child: opens the file, reports its fingerprint, waits for the parent to close its
// share, then reads again and reports whether anything changed.
TEST(WaveDictionaryProcesses, ChildSide) {
    if (!childPath()) GTEST_SKIP() << "runs as a child process only";
    WaveDictionary dictionary;
    uint64_t first = 0, second = 0;
    bool ok = dictionary.open(childPath()) && fingerprint(dictionary, &first);
    std::printf("%llu\n", static_cast<unsigned long long>(ok ? first : 0));
    std::fflush(stdout);
    char go = 0;
    ASSERT_EQ(read(STDIN_FILENO, &go, 1), 1);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(fingerprint(dictionary, &second));
    EXPECT_EQ(first, second);
}

TEST(WaveDictionaryProcesses, OneProcessClosingLeavesTheOtherReading) {
    if (childPath()) GTEST_SKIP();
    TempFile file("processes");
    file.write(buildImage(makeSyntheticVoice({})));

    auto parentShare = std::make_unique<WaveDictionary>();
    ASSERT_TRUE(parentShare->open(file.c_str()));
    uint64_t parentSum = 0;
    ASSERT_TRUE(fingerprint(*parentShare, &parentSum));

    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        setenv("KVX_WAVEDIC_CHILD", file.c_str(), 1);
        execl("/proc/self/exe", "wavedic_child", "--gtest_filter=WaveDictionaryProcesses.ChildSide",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);

    // The child's gtest banner comes first; its fingerprint is the first line of digits alone.
    FILE* in = fdopen(fromChild[0], "r");
    ASSERT_NE(in, nullptr);
    char line[512];
    uint64_t childSum = 0;
    bool seen = false;
    while (!seen && std::fgets(line, sizeof line, in)) {
        size_t n = std::strspn(line, "0123456789");
        if (n > 0 && (line[n] == '\n' || line[n] == '\0')) {
            childSum = std::strtoull(line, nullptr, 10);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(childSum, parentSum) << "both processes read the same voice data";

    parentShare.reset();  // this process lets go of the dictionary
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    close(toChild[1]);
    while (std::fgets(line, sizeof line, in)) {
    }
    std::fclose(in);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child kept reading after the parent closed";
}

}  // namespace
}  // namespace kvx::wave::wavedic
