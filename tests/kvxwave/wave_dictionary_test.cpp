// The wave dictionary reader against files made by the dictionary builder: every field read
// back, every header check with its message, malformed layouts refused, and the sharing of
// one mapping between handles.
#include "kvxwave/wavedic/wave_dictionary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "kvxwave/wavedic/mu_law.h"
#include "tests/kvxwave/wave_dictionary_fixture.h"

namespace kvx::wave::wavedic {
namespace {

using testing::buildImage;
using testing::getU32;
using testing::putU32;
using testing::TempFile;
using tools::wavedic::makeSyntheticVoice;
using tools::wavedic::muLawCompress;
using tools::wavedic::SyntheticVoiceOptions;
using tools::wavedic::WaveVoice;

// Opens and returns what went to the standard error stream.
std::string openCapturingErrors(WaveDictionary* dictionary, const char* path, bool* opened) {
    ::testing::internal::CaptureStderr();
    *opened = dictionary->open(path);
    return ::testing::internal::GetCapturedStderr();
}

TEST(WaveDictionary, ReadsBackEverythingTheBuilderWrote) {
    for (uint8_t coding : {0, 1, 3}) {
        SCOPED_TRACE("coding " + std::to_string(coding));
        SyntheticVoiceOptions options;
        options.sampleCoding = coding;
        options.sampleRate = 22050;
        options.voiceFlag = 2;
        options.voiceVariant = 4;
        const WaveVoice voice = makeSyntheticVoice(options);
        TempFile file("roundtrip");
        file.write(buildImage(voice));

        WaveDictionary dictionary;
        ASSERT_TRUE(dictionary.open(file.c_str()));
        EXPECT_STREQ(dictionary.path(), file.c_str());
        EXPECT_EQ(dictionary.voiceFlag(), 2);
        EXPECT_EQ(dictionary.voiceVariant(), 4);
        EXPECT_EQ(dictionary.sampleRate(), 22050u);
        EXPECT_EQ(dictionary.sampleCoding(), coding);
        for (int level = 1; level <= 5; ++level) {
            EXPECT_DOUBLE_EQ(dictionary.pitchLevelFrequency(level),
                             voice.pitchLevels[level - 1] / 64.0);
        }
        EXPECT_EQ(dictionary.pitchLevelFrequency(0), 0.0);
        EXPECT_EQ(dictionary.pitchLevelFrequency(6), 0.0);
        EXPECT_EQ(dictionary.deemphasisCoefficient(), voice.deemphasis);

        const WaveDictionaryLayout& layout = dictionary.layout();
        ASSERT_EQ(layout.tableARows(), voice.tables.tableA.size());
        ASSERT_EQ(layout.tableBRows(), voice.tables.tableB.size());
        uint16_t v = 0;
        for (uint32_t r = 0; r < layout.tableBRows(); ++r) {
            for (uint32_t c = 0; c < 7; ++c) {
                ASSERT_TRUE(layout.tableB(r, c, &v));
                EXPECT_EQ(v, voice.tables.tableB[r][c]);
            }
        }
        EXPECT_TRUE(layout.tableA(9, 40, &v));
        EXPECT_FALSE(layout.tableA(10, 0, &v));
        EXPECT_FALSE(layout.tableA(0, 41, &v));
        EXPECT_FALSE(layout.tableB(0, 7, &v));
        uint32_t begin = 0;
        uint32_t end = 0;
        ASSERT_TRUE(layout.candidateGroup(1, &begin, &end));
        EXPECT_EQ(begin, 1u);
        EXPECT_EQ(end, 3u);
        uint16_t record = 0;
        uint8_t entry = 0;
        ASSERT_TRUE(layout.candidate(2, &record, &entry));
        EXPECT_EQ(record, 1);
        EXPECT_EQ(entry, 1);
        EXPECT_FALSE(layout.candidate(3, &record, &entry));
        EXPECT_FALSE(layout.candidateGroup(2, &begin, &end));

        ASSERT_EQ(layout.valueListCount(), voice.valueLists.size());
        for (uint32_t list = 0; list < voice.valueLists.size(); ++list) {
            ASSERT_EQ(layout.valueListLength(list), voice.valueLists[list].size());
            for (uint32_t i = 0; i < voice.valueLists[list].size(); ++i) {
                ASSERT_TRUE(layout.value(list, i, &v));
                EXPECT_EQ(v, voice.valueLists[list][i]);
            }
        }
        EXPECT_FALSE(layout.value(1, 4, &v));

        // Units: record 0 is the voiced run, record 1 the noise and the click.
        ASSERT_EQ(layout.unitRecordCount(), 2u);
        ASSERT_EQ(layout.unitEntryCount(1), 2u);
        uint32_t unit = 0;
        EXPECT_FALSE(dictionary.unitEntry(1, 2, &unit));
        EXPECT_FALSE(dictionary.unitEntry(2, 0, &unit));
        ASSERT_TRUE(dictionary.unitEntry(1, 1, &unit));
        EXPECT_EQ(unit >> 26, 13u);
        std::vector<Segment> segments;
        ASSERT_TRUE(dictionary.segmentList(unit, &segments));
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0].kind, 'P');
        EXPECT_EQ(segments[0].left, 32);

        ASSERT_TRUE(dictionary.unitEntry(0, 0, &unit));
        EXPECT_EQ(unit >> 26, 1u);
        ASSERT_TRUE(dictionary.segmentList(unit, &segments));
        const int32_t period = 22050 / 125;
        ASSERT_EQ(segments.size(), 8u);  // the silence and 8 periods' 7 marks
        EXPECT_EQ(segments[0].kind, 'Q');
        for (int i = 1; i < 8; ++i) {
            EXPECT_EQ(segments[i].kind, 'W');
            EXPECT_EQ(segments[i].position, period * i);
            EXPECT_EQ(segments[i].left, period);
        }

        // Samples as the coding keeps them: exact, or through mu-law.
        const uint32_t count = static_cast<uint32_t>(voice.samples.size());
        ASSERT_EQ(layout.sampleCount(), count);
        std::vector<int16_t> samples(count);
        ASSERT_TRUE(dictionary.readSamples(0, count, samples.data()));
        for (uint32_t i = 0; i < count; ++i) {
            const int16_t expected =
                coding == 0 ? voice.samples[i] : muLawExpand(muLawCompress(voice.samples[i]));
            ASSERT_EQ(samples[i], expected) << "sample " << i;
        }
    }
}

TEST(WaveDictionary, ReadsSamplesOnlyInsideTheData) {
    SyntheticVoiceOptions options;
    options.sampleCoding = 1;
    WaveVoice voice = makeSyntheticVoice(options);
    voice.workBufferBytes = 3;  // room for one sample: decoding goes piece by piece
    TempFile file("samples");
    file.write(buildImage(voice));
    WaveDictionary dictionary;
    ASSERT_TRUE(dictionary.open(file.c_str()));
    const uint32_t count = dictionary.layout().sampleCount();
    std::vector<int16_t> out(count + 1, 77);

    struct Case {
        uint32_t position;
        uint32_t count;
        bool ok;
    };
    const Case kCases[] = {
        {0, count, true},  {count - 1, 1, true},  {count, 0, true},       {count, 1, false},
        {1, count, false}, {count + 1, 0, false}, {UINT32_MAX, 2, false}, {2, UINT32_MAX, false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(dictionary.readSamples(c.position, c.count, out.data()), c.ok)
            << c.position << "+" << c.count;
    }
    ASSERT_TRUE(dictionary.readSamples(10, 300, out.data()));
    for (uint32_t i = 0; i < 300; ++i) {
        ASSERT_EQ(out[i], muLawExpand(muLawCompress(voice.samples[10 + i])));
    }
}

TEST(WaveDictionary, TableCEntriesPastTheWrapIndexAreReadPlus65500) {
    WaveVoice voice = makeSyntheticVoice({});
    voice.tables.tableD.assign(70000, 0);
    voice.tables.tableE.assign(70000, 0);
    voice.tables.tableD[69999] = 1;
    voice.tables.tableE[69999] = 1;
    voice.tables.tableC = {10, 65535, 65536, 70000};
    TempFile file("wrap");
    const std::vector<uint8_t> image = buildImage(voice);
    file.write(image);
    WaveDictionary dictionary;
    ASSERT_TRUE(dictionary.open(file.c_str()));
    const WaveDictionaryLayout& layout = dictionary.layout();
    EXPECT_EQ(layout.tableCWrapIndex(), 1);
    struct Case {
        uint32_t group;
        uint32_t begin;
        uint32_t end;
    };
    const Case kCases[] = {{0, 0, 10}, {1, 10, 65535}, {2, 65535, 65536}, {3, 65536, 70000}};
    for (const Case& c : kCases) {
        uint32_t begin = 0;
        uint32_t end = 0;
        ASSERT_TRUE(layout.candidateGroup(c.group, &begin, &end)) << c.group;
        EXPECT_EQ(begin, c.begin) << c.group;
        EXPECT_EQ(end, c.end) << c.group;
    }
    uint16_t record = 0;
    uint8_t entry = 0;
    ASSERT_TRUE(layout.candidate(69999, &record, &entry));
    EXPECT_EQ(record, 1);
    EXPECT_EQ(entry, 1);
}

TEST(WaveDictionary, RefusesMalformedFilesWithTheirMessage) {
    SyntheticVoiceOptions options;
    options.sampleCoding = 1;  // so that the work buffer is checked too
    const WaveVoice voice = makeSyntheticVoice(options);
    const std::vector<uint8_t> good = buildImage(voice);
    ASSERT_FALSE(good.empty());
    const uint32_t size = static_cast<uint32_t>(good.size());
    // Where the count of tables D and E lies: after R, C, tables A and B, E, W and table C.
    const size_t candidateCountAt = 256 + getU32(good, 0x08) + 4 + voice.tables.tableA.size() * 82 +
                                    voice.tables.tableB.size() * 14 + 4 +
                                    voice.tables.tableC.size() * 2;

    using Patch = void (*)(std::vector<uint8_t>*, uint32_t, size_t);
    struct Case {
        const char* what;
        Patch patch;
        const char* message;
    };
    const Case kCases[] = {
        {"identifier", [](auto* f, uint32_t, size_t) { (*f)[0] = 0x81; }, "wavedic ID1 failed.\n"},
        {"little-endian flag clear", [](auto* f, uint32_t, size_t) { (*f)[1] = 0x01; },
         "wavedic endiance failed.\n"},
        {"version 2", [](auto* f, uint32_t, size_t) { (*f)[2] = 2; }, "wavedic version failed.\n"},
        {"level 1", [](auto* f, uint32_t, size_t) { (*f)[3] = 1; }, "wavedic level failed.\n"},
        {"method", [](auto* f, uint32_t, size_t) { (*f)[0x54] = 1; }, "wavedic method failed.\n"},
        {"index type", [](auto* f, uint32_t, size_t) { (*f)[0x55] = 4; },
         "wavedic index type failed.\n"},
        {"sample coding 2", [](auto* f, uint32_t, size_t) { (*f)[0x56] = 2; },
         "wavedic compress failed.\n"},
        {"the first failing check is reported",
         [](auto* f, uint32_t, size_t) {
             (*f)[2] = 9;
             (*f)[0x54] = 9;
         },
         "wavedic version failed.\n"},
        {"work buffer of 4 GiB", [](auto* f, uint32_t, size_t) { putU32(f, 0x64, 0xFFFFFFFF); },
         "wavedic decomp work alloc failed.\n"},
        {"file of one byte", [](auto* f, uint32_t, size_t) { f->resize(1); },
         "wavedic endiance failed.\n"},
        {"header cut short", [](auto* f, uint32_t, size_t) { f->resize(0x60); },
         "wavedic layout failed.\n"},
        {"selection tables past the end", [](auto* f, uint32_t n, size_t) { putU32(f, 0x08, n); },
         "wavedic layout failed.\n"},
        {"block offset that wraps 32 bits",
         [](auto* f, uint32_t, size_t) { putU32(f, 0x08, 0xFFFFFFF0); },
         "wavedic layout failed.\n"},
        {"candidate count overruns the file",
         [](auto* f, uint32_t, size_t at) { putU32(f, at, 0xFFFFFFFF); },
         "wavedic layout failed.\n"},
        {"unit index size overruns the file",
         [](auto* f, uint32_t n, size_t) { putU32(f, 0x14, n); }, "wavedic layout failed.\n"},
        {"unit index record cut by its block",
         [](auto* f, uint32_t, size_t) { putU32(f, 0x14, getU32(*f, 0x14) - 1); },
         "wavedic layout failed.\n"},
        {"value list cut by its block",
         [](auto* f, uint32_t, size_t) { putU32(f, 0x1C, getU32(*f, 0x1C) - 1); },
         "wavedic layout failed.\n"},
        {"segment lists overrun the file", [](auto* f, uint32_t n, size_t) { putU32(f, 0x24, n); },
         "wavedic layout failed.\n"},
        {"sample data past the end", [](auto* f, uint32_t n, size_t) { putU32(f, 0x28, n); },
         "wavedic layout failed.\n"},
    };
    TempFile file("malformed");
    for (const Case& c : kCases) {
        std::vector<uint8_t> bytes = good;
        c.patch(&bytes, size, candidateCountAt);
        file.write(bytes);
        WaveDictionary dictionary;
        bool opened = true;
        EXPECT_EQ(openCapturingErrors(&dictionary, file.c_str(), &opened), c.message) << c.what;
        EXPECT_FALSE(opened) << c.what;
        EXPECT_FALSE(dictionary.isOpen()) << c.what;
        EXPECT_EQ(waveDictionaryEntryCount(), 0u) << c.what << ": the share is released";
    }
}

TEST(WaveDictionary, RefusesMoreThan1025UnitRecords) {
    WaveVoice voice = makeSyntheticVoice({});
    voice.unitIndex.assign(1025, {});
    voice.valueLists.insert(voice.valueLists.begin(), std::vector<uint16_t>{});
    std::vector<uint8_t> image = buildImage(voice);
    TempFile file("records");
    file.write(image);
    WaveDictionary dictionary;
    ASSERT_TRUE(dictionary.open(file.c_str()));
    EXPECT_EQ(dictionary.layout().unitRecordCount(), 1025u);
    dictionary.close();
    // One more byte of index takes in the empty value list that follows: record 1026.
    putU32(&image, 0x14, getU32(image, 0x14) + 1);
    file.write(image);
    bool opened = true;
    EXPECT_EQ(openCapturingErrors(&dictionary, file.c_str(), &opened), "wavedic layout failed.\n");
    EXPECT_FALSE(opened);
}

TEST(WaveDictionary, OpensOddButValidHeadersSilently) {
    // Voice flag 3 is the caller's to refuse; any level from 2 up is accepted.
    std::vector<uint8_t> image = buildImage(makeSyntheticVoice({}));
    image[1] = 0x83;
    image[3] = 200;
    image[0x74] = 6;  // not a variant
    TempFile file("odd");
    file.write(image);
    WaveDictionary dictionary;
    bool opened = false;
    EXPECT_EQ(openCapturingErrors(&dictionary, file.c_str(), &opened), "");
    ASSERT_TRUE(opened);
    EXPECT_EQ(dictionary.voiceFlag(), 3);
    EXPECT_EQ(dictionary.voiceVariant(), 0);
}

TEST(WaveDictionary, FailsQuietlyWhenThereIsNoFileToCheck) {
    TempFile empty("empty");
    empty.write({});
    const std::string longPath = "/tmp/" + std::string(300, 'x');
    const char* kPaths[] = {"/tmp/kvx-wavedic-does-not-exist", empty.c_str(), longPath.c_str(), ""};
    for (const char* path : kPaths) {
        WaveDictionary dictionary;
        bool opened = true;
        EXPECT_EQ(openCapturingErrors(&dictionary, path, &opened), "") << path;
        EXPECT_FALSE(opened) << path;
    }
    WaveDictionary dictionary;
    EXPECT_FALSE(dictionary.open(nullptr));
    EXPECT_EQ(waveDictionaryEntryCount(), 0u);
}

TEST(WaveDictionaryRegistry, HandlesOfOneFileShareOneMapping) {
    TempFile file("shared");
    file.write(buildImage(makeSyntheticVoice({})));
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir("/tmp"), 0);
    const std::string relative = file.path().substr(5);

    {
        WaveDictionary absolute;
        WaveDictionary viaRelative;
        ASSERT_TRUE(absolute.open(file.c_str()));
        ASSERT_TRUE(viaRelative.open(relative.c_str()));
        EXPECT_EQ(waveDictionaryEntryCount(), 1u);
        EXPECT_EQ(waveDictionaryShareCount(file.path()), 2u);
        EXPECT_EQ(absolute.layout().sampleData(), viaRelative.layout().sampleData()) << "one view";

        absolute.close();
        EXPECT_EQ(waveDictionaryShareCount(file.path()), 1u);
        std::vector<int16_t> samples(100);
        EXPECT_TRUE(viaRelative.readSamples(0, 100, samples.data())) << "the other keeps working";
        std::vector<Segment> segments;
        uint32_t unit = 0;
        ASSERT_TRUE(viaRelative.unitEntry(0, 0, &unit));
        EXPECT_TRUE(viaRelative.segmentList(unit, &segments));
    }
    EXPECT_EQ(waveDictionaryEntryCount(), 0u) << "the last close removes the entry";
    ASSERT_EQ(chdir(cwd), 0);

    // Reopening after that maps the file afresh.
    WaveDictionary again;
    EXPECT_TRUE(again.open(file.c_str()));
    EXPECT_EQ(waveDictionaryShareCount(file.path()), 1u);
}

TEST(WaveDictionaryRegistry, MappingNameHasNoBackslashes) {
    EXPECT_EQ(waveDictionaryMappingName("C:\\voices\\f1.dic"), "C:/voices/f1.dic");
    EXPECT_EQ(waveDictionaryMappingName("/usr/share/f1.dic"), "/usr/share/f1.dic");
}

TEST(MuLaw, ExpandsTheStandardCodes) {
    struct Case {
        uint8_t code;
        int16_t sample;
    };
    const Case kCases[] = {{0xFF, 0}, {0x7F, 0},  {0x80, 32124}, {0x00, -32124},
                           {0xFE, 8}, {0x7E, -8}, {0xEF, 132},   {0xF0, 120}};
    for (const Case& c : kCases) EXPECT_EQ(muLawExpand(c.code), c.sample) << int(c.code);
    for (int code = 0; code < 256; ++code) {
        if (code == 0x7F) continue;  // negative zero compresses to positive zero
        EXPECT_EQ(muLawCompress(muLawExpand(static_cast<uint8_t>(code))), code) << code;
    }
    EXPECT_EQ(swapNibbles(0x1E), 0xE1);
}

}  // namespace
}  // namespace kvx::wave::wavedic
