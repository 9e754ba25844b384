// kvxwavedic: builds and inspects wave dictionary files.
//
//   kvxwavedic info FILE
//       Opens FILE as the engine does, prints its header fields and table sizes, decodes every
//       unit's segment list and every candidate group; exit status 1 when anything is broken.
//   kvxwavedic synth-test OUT [--coding 0|1|3] [--rate HZ] [--flag 1|2] [--variant 0..5]
//       Writes a tiny synthetic voice (pulses, noise and a click with their pitch marks).
//   kvxwavedic speaking-test OUT [--coding 0|1|3] [--rate HZ] [--variant 0..5]
//       Writes a small voice that can speak: a synthetic recording of every phoneme pair.
//
// Output goes to a temporary file that is renamed over OUT: an engine that has the old file
// mapped keeps reading it, and a failed run leaves the old file as it was.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvxwave/wavedic/wave_dictionary.h"
#include "tools/wavedic/synthetic_voice.h"
#include "tools/wavedic/test_voice.h"

namespace {

using kvx::wave::wavedic::Segment;
using kvx::wave::wavedic::WaveDictionary;

int usage() {
    std::fputs(
        "usage: kvxwavedic info FILE\n"
        "       kvxwavedic synth-test OUT [--coding 0|1|3] [--rate HZ] [--flag 1|2] "
        "[--variant 0..5]\n"
        "       kvxwavedic speaking-test OUT [--coding 0|1|3] [--rate HZ] [--variant 0..5]\n"
        "OUT is replaced through a temporary file and a rename, never rewritten in place,\n"
        "so engines that have the old file open keep using it.\n",
        stderr);
    return 2;
}

bool parseNumber(const char* text, unsigned long max, unsigned long* value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v > max) return false;
    *value = v;
    return true;
}

int info(const char* path) {
    WaveDictionary dictionary;
    if (!dictionary.open(path)) {
        std::fprintf(stderr, "kvxwavedic: %s is not a usable wave dictionary\n", path);
        return 1;
    }
    const auto& layout = dictionary.layout();
    std::printf("voice flag      %u\n", dictionary.voiceFlag());
    std::printf("voice variant   %u\n", dictionary.voiceVariant());
    std::printf("sample rate     %u\n", dictionary.sampleRate());
    std::printf("sample coding   %u\n", dictionary.sampleCoding());
    std::printf("pitch levels   ");
    for (int level = 1; level <= 5; ++level) {
        std::printf(" %.3f", dictionary.pitchLevelFrequency(level));
    }
    std::printf(" Hz\n");
    std::printf("de-emphasis     %u/65536\n", dictionary.deemphasisCoefficient());
    std::printf("work buffer     %u bytes\n", layout.workBufferBytes());
    std::printf("samples         %u\n", layout.sampleCount());
    std::printf("tables A/B      %u x 41, %u x 7\n", layout.tableARows(), layout.tableBRows());
    std::printf("groups          %u over %u candidates\n", layout.tableCEntries(),
                layout.candidateCount());
    std::printf("unit records    %u\n", layout.unitRecordCount());
    std::printf("value lists     %u\n", layout.valueListCount());

    int problems = 0;
    std::vector<Segment> segments;
    size_t total = 0;
    for (uint32_t r = 0; r < layout.unitRecordCount(); ++r) {
        for (uint32_t e = 0; e < layout.unitEntryCount(r); ++e) {
            uint32_t entry = 0;
            layout.unitEntry(r, e, &entry);
            if (!dictionary.segmentList(entry, &segments)) {
                std::printf("unit %u.%u: broken segment list\n", r, e);
                ++problems;
                continue;
            }
            total += segments.size();
            for (const Segment& s : segments) {
                if (s.kind == 'Q') continue;
                const int64_t first = int64_t{s.position} - s.left;
                const int64_t end = int64_t{s.position} + s.right;
                if (first < 0 || end > int64_t{layout.sampleCount()}) {
                    std::printf("unit %u.%u: segment at %d outside the samples\n", r, e,
                                s.position);
                    ++problems;
                    break;
                }
            }
        }
    }
    for (uint32_t k = 0; k < layout.tableCEntries(); ++k) {
        uint32_t begin = 0;
        uint32_t end = 0;
        if (!layout.candidateGroup(k, &begin, &end)) {
            std::printf("candidate group %u: bounds out of order\n", k);
            ++problems;
        }
    }
    std::printf("segments        %zu\n", total);
    std::printf("%s\n", problems == 0 ? "ok" : "problems found");
    return problems == 0 ? 0 : 1;
}

int synthTest(int argc, char** argv) {
    if (argc < 3) return usage();
    kvx::tools::wavedic::SyntheticVoiceOptions options;
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        unsigned long v = 0;
        const char* name = argv[i];
        if (std::strcmp(name, "--coding") == 0 && parseNumber(argv[i + 1], 3, &v) && v != 2) {
            options.sampleCoding = static_cast<uint8_t>(v);
        } else if (std::strcmp(name, "--rate") == 0 && parseNumber(argv[i + 1], 192000, &v) &&
                   v >= 1000) {
            options.sampleRate = static_cast<uint32_t>(v);
        } else if (std::strcmp(name, "--flag") == 0 && parseNumber(argv[i + 1], 3, &v)) {
            options.voiceFlag = static_cast<uint8_t>(v);
        } else if (std::strcmp(name, "--variant") == 0 && parseNumber(argv[i + 1], 255, &v)) {
            options.voiceVariant = static_cast<uint8_t>(v);
        } else {
            return usage();
        }
    }
    std::string error;
    if (!kvx::tools::wavedic::writeWaveDictionary(kvx::tools::wavedic::makeSyntheticVoice(options),
                                                  argv[2], &error)) {
        std::fprintf(stderr, "kvxwavedic: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int speakingTest(int argc, char** argv) {
    kvx::tools::wavedic::TestVoiceOptions options;
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        unsigned long v = 0;
        const char* name = argv[i];
        if (std::strcmp(name, "--coding") == 0 && parseNumber(argv[i + 1], 3, &v) && v != 2) {
            options.sampleCoding = static_cast<uint8_t>(v);
        } else if (std::strcmp(name, "--rate") == 0 && parseNumber(argv[i + 1], 192000, &v) &&
                   v >= 8000) {
            options.sampleRate = static_cast<uint32_t>(v);
        } else if (std::strcmp(name, "--variant") == 0 && parseNumber(argv[i + 1], 255, &v)) {
            options.voiceVariant = static_cast<uint8_t>(v);
        } else {
            return usage();
        }
    }
    std::string error;
    if (!kvx::tools::wavedic::writeWaveDictionary(kvx::tools::wavedic::makeTestVoice(options),
                                                  argv[2], &error)) {
        std::fprintf(stderr, "kvxwavedic: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "info") == 0 && argc == 3) return info(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "synth-test") == 0) return synthTest(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "speaking-test") == 0) return speakingTest(argc, argv);
    return usage();
}
