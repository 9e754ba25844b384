// Saytext: its options, the order in which it drives the engine, and the program itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "saytext/command_options.h"
#include "saytext/saytext_run.h"

namespace {

namespace fs = std::filesystem;
using kvx::saytext::findOption;
using kvx::saytext::readText;
using kvx::saytext::readVoiceSettings;

TEST(SaytextOptions, FindOption) {
    struct Case {
        const char* line;
        const char* name;
        bool found;
        const char* value;
    };
    const Case kCases[] = {
        {"/text=abc", "/text", true, "abc"},
        {"/textfile=a.txt", "/text", false, ""},  // "/text" is followed by "f", not "="
        {"/textfile=a.txt", "/textfile", true, "a.txt"},
        {"/text=one two", "/text", true, "one"},  // the value ends at the blank
        {"x/speed=3", "/speed", true, "3"},       // the name may sit anywhere in the word
        {"/speed=1 /speed=2", "/speed", true, "1"},
        {"/speed /speed=2", "/speed", true, "2"},
        {"/text=", "/text", true, ""},
        {"/text=a=b", "/text", true, "a=b"},
        {"   /voice=4   ", "/voice", true, "4"},
        {"", "/text", false, ""},
    };
    for (const Case& c : kCases) {
        std::optional<std::string> v = findOption(c.line, c.name, 255);
        EXPECT_EQ(v.has_value(), c.found) << c.line;
        if (v) {
            EXPECT_EQ(*v, c.value) << c.line;
        }
    }
    EXPECT_EQ(*findOption("/pitch=" + std::string(300, '7'), "/pitch", 255), std::string(255, '7'));
    // Only the first 10,239 characters of the command line are looked at.
    EXPECT_EQ(findOption(std::string(10234, 'x') + " /v=1", "/v", 255),
              std::optional<std::string>("1"));
    EXPECT_EQ(findOption(std::string(10235, 'x') + " /v=1", "/v", 255),
              std::optional<std::string>(""));
    EXPECT_FALSE(findOption(std::string(10236, 'x') + " /v=1", "/v", 255).has_value());
}

TEST(SaytextOptions, VoiceSettingsInRange) {
    struct Case {
        const char* line;
        int voice, intonation, pitch, speed, volume;  // -1: not set
    };
    const Case kCases[] = {
        {"/voice=7 /accent=3 /pitch=5 /speed=9 /volume=9", 7, 3, 5, 9, 9},
        {"/voice=1 /accent=0 /pitch=1 /speed=0 /volume=0", 1, 0, 1, 0, 0},
        {"/voice=8 /accent=4 /pitch=0 /speed=12 /volume=10", -1, -1, -1, -1, -1},
        {"/voice=0 /accent=-1 /pitch=6", -1, -1, -1, -1, -1},
        {"/speed=3x /volume=abc /pitch=2.9", -1, -1, 2, 3, 0},  // atoi: leading digits, else 0
        {"/volume=99999999999999999999 /speed=+4", -1, -1, -1, 4, -1},
        {"/text=hello", -1, -1, -1, -1, -1},
    };
    auto get = [](const std::optional<int>& v) { return v ? *v : -1; };
    for (const Case& c : kCases) {
        kvx::saytext::VoiceSettings s = readVoiceSettings(c.line);
        EXPECT_EQ(get(s.voice), c.voice) << c.line;
        EXPECT_EQ(get(s.intonation), c.intonation) << c.line;
        EXPECT_EQ(get(s.pitch), c.pitch) << c.line;
        EXPECT_EQ(get(s.speed), c.speed) << c.line;
        EXPECT_EQ(get(s.volume), c.volume) << c.line;
    }
}

class TextFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvx_saytext_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string file(const std::string& name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string dir_;
};

TEST_F(TextFiles, TextComesFromTheOptionOrTheFile) {
    const std::string sjis = "\x82\xA0\x82\xA2";  // Shift_JIS bytes go through as they are
    std::string good = file("good.txt", sjis + " two words\n");
    std::string empty = file("empty.txt", "");
    std::string nul = file("nul.txt", std::string("ab\0cd", 5));
    std::string leadingNul = file("leading.txt", std::string("\0cd", 3));
    struct Case {
        std::string line;
        bool spoken;
        std::string text;
    };
    const Case kCases[] = {
        {"/text=hello /textfile=" + good, true, "hello"},
        {"/text= /textfile=" + good, false, ""},  // an empty text does not fall back to the file
        {"/textfile=" + good, true, sjis + " two words\n"},
        {"/textfile=" + empty, false, ""},
        {"/textfile=" + dir_ + "/missing.txt", false, ""},
        {"/textfile=" + dir_, false, ""},  // a directory is not a text file
        {"/textfile=", false, ""},
        {"/textfile=" + nul, true, "ab"},
        {"/textfile=" + leadingNul, false, ""},
        {"/voice=3", false, ""},
    };
    for (const Case& c : kCases) {
        std::optional<std::string> text = readText(c.line);
        EXPECT_EQ(text.has_value(), c.spoken) << c.line;
        if (text) {
            EXPECT_EQ(*text, c.text) << c.line;
        }
    }
}

// Records the calls Saytext makes; busy for a few polls after start.
class RecordingSpeaker : public kvx::saytext::Speaker {
  public:
    void init() override { calls.push_back("init"); }
    void setVoiceType(int v, int k) override {
        calls.push_back("voice " + std::to_string(v) + "," + std::to_string(k));
    }
    void setIntonation(int l) override { calls.push_back("intonation " + std::to_string(l)); }
    void setPitch(int l) override { calls.push_back("pitch " + std::to_string(l)); }
    void setSpeed(int l) override { calls.push_back("speed " + std::to_string(l)); }
    void setVolume(int l) override { calls.push_back("volume " + std::to_string(l)); }
    void start(const char* text) override {
        calls.push_back(std::string("start ") + text);
        busyPolls = 3;
    }
    bool isBusy() override {
        ++polls;
        return busyPolls-- > 0;
    }
    std::vector<std::string> calls;
    int busyPolls = 0;
    int polls = 0;
};

TEST(SaytextRun, DrivesTheEngineInOrderAndWaits) {
    struct Case {
        const char* line;
        std::vector<std::string> calls;
    };
    const Case kCases[] = {
        {"/volume=2 /speed=12 /pitch=0 /accent=1 /voice=3 /text=hi there",
         {"init", "voice 3,2", "intonation 1", "volume 2", "start hi"}},
        {"/speed=0 /text=", {"init", "speed 0"}},
        {"/pitch=4", {"init", "pitch 4"}},
    };
    for (const Case& c : kCases) {
        RecordingSpeaker speaker;
        EXPECT_EQ(kvx::saytext::runSaytext(c.line, speaker), 0);
        EXPECT_EQ(speaker.calls, c.calls) << c.line;
        EXPECT_EQ(speaker.polls, speaker.calls.back().rfind("start", 0) == 0 ? 4 : 0) << c.line;
    }
}

int run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    pid_t child = fork();
    if (child == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(SAYTEXT_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(SAYTEXT_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program end to end, and an empty command line ending a running Saytext. One test, so
// that no other Saytext of this suite runs meanwhile.
TEST_F(TextFiles, ProgramSpeaksAndStops) {
    std::string source = file("words.src", "こんにちは\tコンニチワ\t0\t1\t-\t100\n");
    std::string dictionary = dir_ + "/system.dic", voice = dir_ + "/voice.dic",
                wav = dir_ + "/out.wav";
    ASSERT_EQ(system((std::string(KVXDIC_PATH) + " compile " + source + " " + dictionary +
                      " >/dev/null 2>&1")
                         .c_str()),
              0);
    ASSERT_EQ(
        system((std::string(KVXWAVEDIC_PATH) + " synth-test " + voice + " >/dev/null").c_str()), 0);
    const std::vector<std::string> env = {"SORELLO_VOICE=" + voice,
                                          "SORELLO_DICTIONARY=" + dictionary, "SORELLO_AUDIO=wav",
                                          "SORELLO_WAV=" + wav};
    EXPECT_EQ(run({"/text=こんにちは", "/speed=12"}, env), 0);
    if (fs::exists(wav)) {  // written once the engine reads the text into speech
        std::ifstream in(wav, std::ios::binary);
        std::string head(12, '\0');
        in.read(&head[0], 12);
        EXPECT_EQ(head.substr(0, 4), "RIFF");
        EXPECT_EQ(head.substr(8, 4), "WAVE");
    }
    EXPECT_EQ(
        run({"/text=こんにちは", "/volume=0"},
            {"SORELLO_VOICE=" + voice, "SORELLO_DICTIONARY=" + dictionary, "SORELLO_AUDIO=null"}),
        0);
    EXPECT_EQ(run({"/textfile=" + dir_ + "/missing.txt"}, env), 0);
    EXPECT_EQ(run({"/voice=99"}, {"SORELLO_VOICE=/nonexistent", "SORELLO_DICTIONARY=/nonexistent"}),
              0);

    // A running "Saytext" (a sleeper under that name) is ended by an empty command line.
    std::string sleeper = dir_ + "/" + kvx::saytext::kExecutableName;
    fs::copy_file("/bin/sleep", sleeper);
    pid_t speaking = fork();
    if (speaking == 0) {
        execl(sleeper.c_str(), kvx::saytext::kExecutableName, "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::error_code error;
    for (int i = 0; i < 400 && fs::read_symlink("/proc/" + std::to_string(speaking) + "/exe",
                                                error) != sleeper;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(run({}, {}), 0);
    bool ended = false;
    for (int i = 0; i < 400 && !ended; ++i) {
        ended = waitpid(speaking, nullptr, WNOHANG) == speaking;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended);
    if (!ended) {
        kill(speaking, SIGKILL);
        waitpid(speaking, nullptr, 0);
    }
}

}  // namespace
