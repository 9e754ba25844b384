// The dictionary builder refuses voices the format cannot hold instead of writing a file the
// reader would misread.
#include "tools/wavedic/wavedic_writer.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/win32.h"
#include "tools/wavedic/synthetic_voice.h"

namespace kvx::tools::wavedic {
namespace {

int entriesIn(const std::string& directory) {
    int count = 0;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// Rebuilding a dictionary that an engine has mapped leaves the engine's view intact: the new
// file takes the old one's place instead of overwriting it. A failed write leaves nothing.
TEST(WaveDictionaryWriter, ReplacesTheFileInsteadOfRewritingIt) {
    char pattern[] = "/tmp/kvx-wavedic-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    const std::string path = directory + "/voice.dic";
    std::string error;
    WaveVoice voice = makeSyntheticVoice(SyntheticVoiceOptions{});
    ASSERT_TRUE(writeWaveDictionary(voice, path, &error)) << error;

    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const DWORD oldSize = GetFileSize(file, nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const auto* view = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    const std::vector<uint8_t> before(view, view + oldSize);

    SyntheticVoiceOptions other;
    other.sampleRate = 8000;
    other.sampleCoding = 1;
    ASSERT_TRUE(writeWaveDictionary(makeSyntheticVoice(other), path, &error)) << error;
    EXPECT_EQ(std::vector<uint8_t>(view, view + oldSize), before) << "the old view is intact";
    EXPECT_EQ(entriesIn(directory), 1) << "no temporary file is left";

    EXPECT_FALSE(writeWaveDictionary(voice, directory + "/missing/voice.dic", &error));
    EXPECT_NE(error.find("temporary"), std::string::npos) << error;
    EXPECT_EQ(entriesIn(directory), 1);

    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    unlink(path.c_str());
    rmdir(directory.c_str());
}

TEST(WaveDictionaryWriter, RefusesWhatTheFormatCannotHold) {
    using Edit = void (*)(WaveVoice*);
    struct Case {
        const char* what;
        Edit edit;
        const char* error;
    };
    const Case kCases[] = {
        {"sample coding 2", [](WaveVoice* v) { v->sampleCoding = 2; }, "sample coding"},
        {"1026 unit records", [](WaveVoice* v) { v->unitIndex.assign(1026, {}); }, "1025"},
        {"record naming no unit", [](WaveVoice* v) { v->unitIndex[0][0].unit = 3; },
         "names no unit"},
        {"class above 63", [](WaveVoice* v) { v->unitIndex[0][0].lastClass = 64; }, "class"},
        {"unit without segments", [](WaveVoice* v) { v->units[1].clear(); }, "no segments"},
        {"position beyond 29 bits", [](WaveVoice* v) { v->units[2][0].value = 1u << 29; },
         "29 bits"},
        {"256 periods in a run", [](WaveVoice* v) { v->units[0][1].periods.assign(256, 10); },
         "255 periods"},
        {"table C decreasing",
         [](WaveVoice* v) {
             v->tables.tableC = {2, 1};
         },
         "decrease"},
        {"table C past the candidates",
         [](WaveVoice* v) {
             v->tables.tableC = {1, 4};
         },
         "past tables D and E"},
        {"tables D and E of different sizes", [](WaveVoice* v) { v->tables.tableE.pop_back(); },
         "same number"},
        {"first table C entry above 65535",
         [](WaveVoice* v) {
             v->tables.tableD.assign(70000, 0);
             v->tables.tableE.assign(70000, 0);
             v->tables.tableC = {70000};
         },
         "below 65536"},
        {"table C entry beyond the wrapped range",
         [](WaveVoice* v) {
             v->tables.tableD.assign(140000, 0);
             v->tables.tableE.assign(140000, 0);
             v->tables.tableC = {1, 140000};
         },
         "too large"},
        {"value list of 256 values", [](WaveVoice* v) { v->valueLists[0].assign(256, 1); },
         "255 values"},
    };
    for (const Case& c : kCases) {
        WaveVoice voice = makeSyntheticVoice({});
        c.edit(&voice);
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_FALSE(buildWaveDictionary(voice, &image, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(image.empty()) << c.what;
    }
}

}  // namespace
}  // namespace kvx::tools::wavedic
