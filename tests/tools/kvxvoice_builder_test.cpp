// The builder turns recordings into the units, levels and selection tables the synthesis
// reads, and stops with the recording named when a recording is bad.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kvxwave/wavedic/wave_dictionary.h"
#include "tests/tools/kvxvoice_test_support.h"
#include "tools/kvxvoice/voice_builder.h"

namespace kvx::tools::voice {
namespace {

namespace wd = kvx::tools::wavedic;
using testing::kaNaRecording;
using testing::kRate;

// Reads the group number for a class pair from table A, indexed directly by both classes.
uint16_t tableA(const wd::WaveVoice& v, int left, int right) {
    return v.tables.tableA[static_cast<size_t>(left)][static_cast<size_t>(right)];
}
// Table B is offset on both axes, rows from kFirstConsonant and columns from kVowelA, so left must
// be at least kFirstConsonant and right at least kVowelA.
uint16_t tableB(const wd::WaveVoice& v, int left, int right) {
    return v.tables
        .tableB[static_cast<size_t>(left - kFirstConsonant)][static_cast<size_t>(right - kVowelA)];
}

// The (record, entry) members of a candidate group.
std::vector<std::pair<int, int>> members(const wd::WaveVoice& v, uint16_t group) {
    const auto& t = v.tables;
    // tableC holds cumulative end offsets into tableD and tableE: group g spans from tableC[g-1]
    // (0 for group 0) up to tableC[g]. For example, with tableC = {0, 1, 2}, group 0 is empty and
    // group 1 holds only index 0.
    const uint32_t begin = group == 0 ? 0 : t.tableC[group - 1];
    std::vector<std::pair<int, int>> out;
    for (uint32_t i = begin; i < t.tableC[group]; ++i) out.push_back({t.tableD[i], t.tableE[i]});
    return out;
}

TEST(VoiceBuilder, FillsUnitsLevelsAndTablesFromRecordings) {
    BuildResult result;
    std::string error;
    ASSERT_TRUE(buildVoice({kaNaRecording()}, VoiceOptions{}, &result, &error)) << error;
    const wd::WaveVoice& v = result.voice;

    ASSERT_EQ(v.unitIndex.size(), 1u);
    // Expected last classes of the six entries of the single unit record; 38 is the class that
    // parseLabels gives k.
    const int kClasses[] = {kSilence, 38, 1, kMoraicNasal, 1, kSentenceEnd};
    ASSERT_EQ(v.unitIndex[0].size(), 6u);
    for (size_t e = 0; e < 6; ++e) EXPECT_EQ(v.unitIndex[0][e].lastClass, kClasses[e]) << e;

    // Silence: one Q of its length. k: S segments tiling 60 ms. a: W runs at 200 Hz.
    const auto& sil = v.units[v.unitIndex[0][0].unit];
    ASSERT_EQ(sil.size(), 1u);
    EXPECT_EQ(sil[0].kind, wd::SegmentWord::kSilence);
    // kRate / 10 samples, that is 100 ms of silence.
    EXPECT_EQ(sil[0].value, kRate / 10);
    const auto& k = v.units[v.unitIndex[0][1].unit];
    uint32_t covered = 0;
    for (size_t i = 0; i < k.size(); ++i) {
        EXPECT_EQ(k[i].kind, wd::SegmentWord::kUnvoiced);
        // Each unvoiced segment is at most 5 ms, that is kRate * 5 / 1000 samples.
        EXPECT_LE(k[i].length, kRate * 5 / 1000);
        if (i > 0) {
            // Segments must tile with no gap or overlap, taking value as the centre: the previous
            // centre plus its right half (rounded up) must equal this centre minus its left half.
            // For example, lengths 5 and 4 with the first centred at 10 put the second at 10 + 3 +
            // 2 = 15.
            EXPECT_EQ(k[i - 1].value + (k[i - 1].length - k[i - 1].length / 2),
                      k[i].value - k[i].length / 2);
        }
        covered += static_cast<uint32_t>(k[i].length);
    }
    EXPECT_EQ(covered, kRate * 60 / 1000);
    for (size_t e : {2, 3, 4}) {
        const auto& words = v.units[v.unitIndex[0][e].unit];
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0].kind, wd::SegmentWord::kVoicedRun);
        ASSERT_GE(words[0].periods.size(), 2u);
        // Every period must lie within one sample of kRate / 200, the period of a 200 Hz voice.
        for (uint16_t period : words[0].periods) EXPECT_NEAR(period, kRate / 200, 1) << e;
    }

    // Levels: silence 0, the vowels scaled to their target on average.
    ASSERT_EQ(v.valueLists.size(), 1u);
    EXPECT_EQ(v.valueLists[0][0], 0);
    EXPECT_NEAR(v.valueLists[0][2], 2470, 250);

    // Each recorded pair names a group holding where it was recorded.
    struct Case {
        int left, right;
        std::vector<std::pair<int, int>> members;
    };
    const Case kCases[] = {
        {kSilence, 38, {{0, 0}}},
        {38, 1, {{0, 1}}},
        {1, kMoraicNasal, {{0, 2}}},
        {kMoraicNasal, 1, {{0, 3}}},
        {1, kSentenceEnd, {{0, 4}}},
        {1, kSilence, {{0, 4}}},  // stands in: the sentence end for a pause
        {kNasalG, 1, {}},         // g was never recorded, so neither is its nasal form
        {4, 2, {}},
    };
    for (const Case& c : kCases) {
        // Pairs whose left class is at most kGeminate are read from table A, the rest from table
        // B.
        const uint16_t group =
            c.left <= kGeminate ? tableA(v, c.left, c.right) : tableB(v, c.left, c.right);
        // An empty expected list means the pair maps to a group with no members.
        EXPECT_EQ(members(v, group), c.members) << className(c.left) << "-" << className(c.right);
    }
    EXPECT_EQ(v.tables.tableC[0], 0u);  // group 0 is the empty group
    // The coverage report must contain the a-sil line with its source pair, and must mention
    // missing pairs.
    EXPECT_NE(result.coverageReport.find("a-sil <- a-QQ"), std::string::npos);
    EXPECT_NE(result.coverageReport.find("missing"), std::string::npos);

    // Pitch level 3 sits below the recordings' 200 Hz, the others a quarter octave apart.
    EXPECT_NEAR(v.pitchLevels[2] / 64.0, 200 / 1.45, 1);
    // Adjacent levels differ by 2^(1/4) ≈ 1.1892, a quarter octave. Levels are stored times 64, so
    // index 2 over 64 must lie near 200 / 1.45 ≈ 138 Hz.
    EXPECT_NEAR(v.pitchLevels[3] / double(v.pitchLevels[2]), 1.1892, 0.001);
}

TEST(VoiceBuilder, TheWrittenVoiceReadsBackThroughTheEngine) {
    BuildResult result;
    std::string error;
    ASSERT_TRUE(
        buildVoice({kaNaRecording(), kaNaRecording(false)}, VoiceOptions{}, &result, &error))
        << error;
    std::vector<uint8_t> first, second;
    // The second recording comes from kaNaRecording(false), so the voice holds two unit records,
    // which the reading loop below walks.
    ASSERT_TRUE(wd::buildWaveDictionary(result.voice, &first, &error)) << error;
    BuildResult again;
    ASSERT_TRUE(
        buildVoice({kaNaRecording(), kaNaRecording(false)}, VoiceOptions{}, &again, &error));
    ASSERT_TRUE(wd::buildWaveDictionary(again.voice, &second, &error));
    EXPECT_EQ(first, second);  // the same recordings give the same file

    const std::string path = ::testing::TempDir() + "kvxvoice_builder_test.wdc";
    // The bytes are written with writeFileAtomically and then opened by the engine's own reader,
    // not through the builder's structures.
    ASSERT_TRUE(writeFileAtomically(path, first.data(), first.size(), &error)) << error;
    kvx::wave::wavedic::WaveDictionary dictionary;
    ASSERT_TRUE(dictionary.open(path.c_str()));
    EXPECT_EQ(dictionary.sampleRate(), kRate);
    EXPECT_EQ(dictionary.layout().unitRecordCount(), 2u);
    std::vector<kvx::wave::wavedic::Segment> segments;
    // Every entry of both records must yield a non-empty segment list. Each non-silence segment
    // must lie within the samples (position minus left not below 0, position plus right not past
    // sampleCount). Entry 1 must be unvoiced S and the others W.
    for (uint32_t record = 0; record < 2; ++record) {
        for (uint32_t e = 0; e < 6; ++e) {
            uint32_t entry = 0;
            ASSERT_TRUE(dictionary.unitEntry(record, e, &entry));
            ASSERT_TRUE(dictionary.segmentList(entry, &segments));
            ASSERT_FALSE(segments.empty());
            for (const auto& s : segments) {
                if (s.kind == 'Q') continue;
                EXPECT_GE(s.position - s.left, 0);
                EXPECT_LE(static_cast<uint32_t>(s.position + s.right),
                          dictionary.layout().sampleCount());
                EXPECT_EQ(s.kind, e == 1 ? 'S' : 'W');
            }
        }
    }
    dictionary.close();
    std::remove(path.c_str());
}

TEST(VoiceBuilder, BadRecordingsStopTheBuildNamingTheSentence) {
    struct Case {
        const char* what;
        void (*edit)(Recording*);
        const char* error;
    };
    const Case kCases[] = {
        {"labels past the audio", [](Recording* r) { r->phones.back().end += 1000000; },
         "timing does not match the audio"},
        {"audio long after the labels", [](Recording* r) { r->samples.resize(kRate * 2); },
         "timing does not match the audio"},
        {"no voicing", [](Recording* r) { r->f0.hz.assign(r->f0.hz.size(), 0); },
         "no voicing found"},
        {"F0 an octave off",
         [](Recording* r) {
             // Voiced frames at 100 Hz against audio voiced at 200 Hz are an octave off; unvoiced
             // frames stay 0.
             for (double& hz : r->f0.hz) hz = hz > 0 ? 100 : 0;
         },
         "off the audio's own"},
        {"wrong sample rate", [](Recording* r) { r->sampleRate = 22050; }, "sample rate"},
        {"only silence",
         [](Recording* r) {
             // Only the first phone, the leading silence, remains, stretched to 6000000 label
             // units, which is 0.6 s at the 1e7 units per second used by the render test.
             r->phones.resize(1);
             r->phones[0].end = 6000000;
         },
         "no speech"},
    };
    for (const Case& c : kCases) {
        Recording bad = kaNaRecording();
        c.edit(&bad);
        BuildResult result;
        std::string error;
        // The damaged copy comes second, after a good recording, so the error must identify the
        // bad one as t1 together with its script text.
        EXPECT_FALSE(buildVoice({kaNaRecording(), bad}, VoiceOptions{}, &result, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("recording t1 (\"カンア。\")"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace kvx::tools::voice
