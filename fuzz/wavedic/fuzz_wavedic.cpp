// Opens arbitrary bytes as a wave dictionary file and walks every accessor over every table,
// unit, segment and sample it names. Nothing may be read outside the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kvxwave/wavedic/wave_dictionary.h"

namespace {

using kvx::wave::wavedic::Segment;
using kvx::wave::wavedic::WaveDictionary;
using kvx::wave::wavedic::WaveDictionaryLayout;

// Bounds how much of a huge (but valid) table one input walks, to keep runs fast.
constexpr uint32_t kWalkLimit = 1 << 16;

void walk(WaveDictionary& dictionary) {
    const WaveDictionaryLayout& layout = dictionary.layout();
    volatile uint32_t sink = 0;
    sink = sink + dictionary.voiceFlag() + dictionary.voiceVariant() + dictionary.sampleRate() +
           dictionary.deemphasisCoefficient();
    for (int level = 0; level <= 6; ++level) {
        sink = sink + static_cast<uint32_t>(dictionary.pitchLevelFrequency(level));
    }
    uint16_t v16 = 0;
    for (uint32_t r = 0; r <= layout.tableARows() && r < kWalkLimit / 41; ++r) {
        for (uint32_t c = 0; c <= 41; ++c) sink = sink + layout.tableA(r, c, &v16) + v16;
    }
    for (uint32_t r = 0; r <= layout.tableBRows() && r < kWalkLimit / 7; ++r) {
        for (uint32_t c = 0; c <= 7; ++c) sink = sink + layout.tableB(r, c, &v16) + v16;
    }
    for (uint32_t k = 0; k <= layout.tableCEntries(); ++k) {
        uint32_t begin = 0;
        uint32_t end = 0;
        if (!layout.candidateGroup(k, &begin, &end)) continue;
        for (uint32_t i = begin; i <= end && i - begin < 64; ++i) {
            uint16_t record = 0;
            uint8_t entry = 0;
            if (layout.candidate(i, &record, &entry)) sink = sink + layout.unitEntryCount(record);
        }
    }
    for (uint32_t list = 0; list <= layout.valueListCount() && list < kWalkLimit; ++list) {
        for (uint32_t i = 0; i <= layout.valueListLength(list); ++i) {
            sink = sink + layout.value(list, i, &v16) + v16;
        }
    }
    std::vector<Segment> segments;
    std::vector<int16_t> samples;
    for (uint32_t r = 0; r <= layout.unitRecordCount(); ++r) {
        for (uint32_t e = 0; e <= layout.unitEntryCount(r); ++e) {
            uint32_t unit = 0;
            if (!dictionary.unitEntry(r, e, &unit) || !dictionary.segmentList(unit, &segments)) {
                continue;
            }
            for (const Segment& s : segments) {
                // Read what the segment claims, however wrong; the reader must refuse what lies
                // outside the samples.
                const int64_t first = int64_t{s.position} - s.left;
                const int64_t count = int64_t{s.left} + s.right;
                if (first < 0 || first > UINT32_MAX || count <= 0) continue;
                samples.resize(static_cast<size_t>(count));
                sink = sink + dictionary.readSamples(static_cast<uint32_t>(first),
                                                     static_cast<uint32_t>(count), samples.data());
            }
        }
    }
    const uint32_t total = layout.sampleCount();
    samples.resize(total < kWalkLimit ? total : kWalkLimit);
    sink = sink + dictionary.readSamples(0, static_cast<uint32_t>(samples.size()), samples.data());
    sink = sink + dictionary.readSamples(total, 1, samples.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kvx-fuzz-wavedic-" + std::to_string(getpid()) + ".dic";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return 0;

    WaveDictionary dictionary;
    if (dictionary.open(path.c_str())) walk(dictionary);
    dictionary.close();
    std::remove(path.c_str());
    return 0;
}
