// Wave dictionary information, output capabilities and wave format records: the exports that
// need no engine, over headers written byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvxapi/formats/creation_date.h"
#include "kvxapi/formats/output_caps.h"
#include "kvxapi/formats/wave_dictionary_info.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/waveform_test_voice.h"

namespace kvx::api::testing {
namespace {

struct Header {
    uint8_t identifier = 0x80;
    uint8_t flags = 0x81;  // little-endian, voice flag 1
    uint8_t version = 3;
    uint8_t level = 2;
    uint32_t rate = 22050;
    const char* date = "Mon Jan  5 09:03:07 2009\n";
    uint16_t pitch[5] = {100 * 64, 120 * 64, 140 * 64, 160 * 64, 180 * 64};
    size_t size = 256;
};

std::vector<uint8_t> headerBytes(const Header& h) {
    std::vector<uint8_t> bytes(h.size < 256 ? 256 : h.size, 0);
    const bool little = (h.flags & 0x80) != 0;
    bytes[0] = h.identifier;
    bytes[1] = h.flags;
    bytes[2] = h.version;
    bytes[3] = h.level;
    for (int i = 0; i < 4; ++i) {
        bytes[48 + (little ? i : 3 - i)] = static_cast<uint8_t>(h.rate >> (8 * i));
    }
    std::memcpy(&bytes[52], h.date, std::strlen(h.date));
    for (int level = 0; level < 5; ++level) {
        bytes[88 + 2 * level + (little ? 0 : 1)] = static_cast<uint8_t>(h.pitch[level]);
        bytes[88 + 2 * level + (little ? 1 : 0)] = static_cast<uint8_t>(h.pitch[level] >> 8);
    }
    bytes.resize(h.size);
    return bytes;
}

TEST(WaveDictionaryInfo, ReadsTheHeaderInEitherByteOrder) {
    struct Case {
        const char* name;
        uint8_t flags;
        uint32_t voiceFlags;
    };
    const Case kCases[] = {
        {"little-endian, voice flag 1", 0x81, 0x2},
        {"little-endian, voice flag 2", 0x82, 0x1},
        {"big-endian, voice flag 1", 0x01, 0x2},
        {"big-endian, both voice bits", 0x03, 0x3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Header h;
        h.flags = c.flags;
        h.level = 7;
        ScratchFile file("info");
        file.write(headerBytes(h));
        KVX_WAVEDICINFO info;
        std::memset(&info, 0xCC, sizeof(info));
        uint16_t pitch[kPitchLevels] = {};
        ASSERT_EQ(readWaveDictionaryInfo(file.path(), &info, &pitch), 0u);
        EXPECT_EQ(info.identifier, 0x80u);
        EXPECT_EQ(info.voiceFlags, c.voiceFlags);
        EXPECT_EQ(info.version, 0x00070003u);
        EXPECT_EQ(info.created.wYear, 2009);
        EXPECT_EQ(info.created.wMonth, 1);
        EXPECT_EQ(info.created.wDay, 5);
        EXPECT_EQ(info.created.wDayOfWeek, 1);
        EXPECT_EQ(info.created.wHour, 9);
        EXPECT_EQ(info.created.wMinute, 3);
        EXPECT_EQ(info.created.wSecond, 7);
        EXPECT_EQ(info.created.wMilliseconds, 0);
        EXPECT_EQ(info.nativeFormat.wFormatTag, 1);
        EXPECT_EQ(info.nativeFormat.nChannels, 1);
        EXPECT_EQ(info.nativeFormat.nSamplesPerSec, 22050u);
        EXPECT_EQ(info.nativeFormat.nAvgBytesPerSec, 44100u);
        EXPECT_EQ(info.nativeFormat.nBlockAlign, 2);
        EXPECT_EQ(info.nativeFormat.wBitsPerSample, 16);
        EXPECT_EQ(info.nativeFormat.cbSize, 0);
        EXPECT_EQ(info.reserved, 0u);
        const uint16_t expected[kPitchLevels] = {100, 120, 140, 160, 180};
        for (unsigned i = 0; i < kPitchLevels; ++i) EXPECT_EQ(pitch[i], expected[i]);
    }
}

TEST(WaveDictionaryInfo, BigEndianRateBytes) {
    std::vector<uint8_t> bytes = headerBytes(Header());
    bytes[1] = 0x01;
    const uint8_t rate[] = {0x00, 0x00, 0x56, 0x22};
    std::memcpy(&bytes[48], rate, 4);
    ScratchFile file("bigendian");
    file.write(bytes);
    KVX_WAVEDICINFO info;
    ASSERT_EQ(KVX_getWaveDicInfoA(file.path(), &info), 0u);
    EXPECT_EQ(info.nativeFormat.nSamplesPerSec, 22050u);
}

TEST(WaveDictionaryInfo, RefusesBadFilesAndLeavesTheRecordAlone) {
    struct Case {
        const char* name;
        Header header;
        bool missing;
        uint32_t expected;
    };
    Header shortFile;
    shortFile.size = 255;
    Header wrongIdentifier;
    wrongIdentifier.identifier = 0x81;
    Header lowerCaseWeekday;
    lowerCaseWeekday.date = "mon Jan  5 09:03:07 2009\n";
    Header unknownMonth;
    unknownMonth.date = "Mon Jam  5 09:03:07 2009\n";
    Header dayWithoutDigits;
    dayWithoutDigits.date = "Mon Jan  x 09:03:07 2009\n";
    Header hour24;
    hour24.date = "Mon Jan  5 24:03:07 2009\n";
    const Case kCases[] = {
        {"missing file", Header(), true, KVXERR_WAVEDICNAME},
        {"255 bytes", shortFile, false, KVXERR_WAVEDICFORMAT},
        {"identifier 0x81", wrongIdentifier, false, KVXERR_WAVEDICFORMAT},
        {"lower-case weekday", lowerCaseWeekday, false, KVXERR_WAVEDICFORMAT},
        {"unknown month", unknownMonth, false, KVXERR_WAVEDICFORMAT},
        {"day without digits", dayWithoutDigits, false, KVXERR_WAVEDICFORMAT},
        {"hour 24", hour24, false, KVXERR_WAVEDICFORMAT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFile file("bad");
        if (!c.missing) file.write(headerBytes(c.header));
        KVX_WAVEDICINFO info;
        std::memset(&info, 0xCC, sizeof(info));
        EXPECT_EQ(KVX_getWaveDicInfoA(file.path(), &info), c.expected);
        EXPECT_EQ(lastError(), c.expected);
        EXPECT_EQ(info.identifier, 0xCCCCCCCCu);
    }
    KVX_WAVEDICINFO info;
    EXPECT_EQ(KVX_getWaveDicInfoA(nullptr, &info), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getWaveDicInfoA("/tmp", nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getWaveDicInfoW(nullptr, &info), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getWaveDicInfoW(u"", &info), KVXERR_INVALPARAM);
}

TEST(WaveDictionaryInfo, WideFormReadsTheSameFile) {
    ScratchFile file("wide");
    file.write(headerBytes(Header()));
    std::u16string wide(file.path(), file.path() + std::strlen(file.path()));
    KVX_WAVEDICINFO info = {};
    ASSERT_EQ(KVX_getWaveDicInfoW(wide.c_str(), &info), 0u);
    EXPECT_EQ(info.nativeFormat.nSamplesPerSec, 22050u);
}

TEST(CreationDate, FieldsAreCutAtFixedPlaces) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t year, month, day, weekday;
    };
    const Case kCases[] = {
        {"Sat Dec 31 23:59:59 1999\n", true, 1999, 12, 31, 6},
        {"Sun Feb 29 00:00:00 2004\n", true, 2004, 2, 29, 0},
        {"Sun Feb  0 00:00:00 2004\n", false, 0, 0, 0, 0},
        {"Sun Feb 29 00:60:00 2004\n", false, 0, 0, 0, 0},
        {"SUN Feb 29 00:00:00 2004\n", false, 0, 0, 0, 0},
        {"Sun Feb 29 00:00:00     \n", false, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        uint8_t text[kCreationDateBytes];
        std::memcpy(text, c.text, sizeof(text));
        SYSTEMTIME time = {};
        ASSERT_EQ(parseCreationDate(text, &time), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(time.wYear, c.year);
        EXPECT_EQ(time.wMonth, c.month);
        EXPECT_EQ(time.wDay, c.day);
        EXPECT_EQ(time.wDayOfWeek, c.weekday);
    }
}

TEST(WaveOutCaps, OneFlagPerTagForTheNativeRate) {
    struct Case {
        uint32_t rate;
        int32_t tag;
        uint32_t expected;  // status
        uint32_t flag;
    };
    const Case kCases[] = {
        {22050, KVXTAG_PCM, 0, KVXFMT_22M16},   {22050, KVXTAG_MULAW, 0, KVXFMT_22M08},
        {22050, 2, KVXERR_WAVEFORMAT, 0},       {11025, KVXTAG_PCM, 0, KVXFMT_11M16},
        {44100, KVXTAG_MULAW, 0, KVXFMT_44M08}, {8000, KVXTAG_PCM, 0, KVXFMT_08M16},
        {8000, KVXTAG_MULAW, 0, KVXFMT_08M08},  {16000, KVXTAG_PCM, 0, KVXFMT_16M16},
        {16000, KVXTAG_MULAW, 0, KVXFMT_16M08}, {12000, KVXTAG_PCM, KVXERR_WAVEFORMAT, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.rate) + " tag " + std::to_string(c.tag));
        Header h;
        h.rate = c.rate;
        h.flags = 0x82;
        ScratchFile file("caps");
        file.write(headerBytes(h));
        int32_t voiceFlags = -1;
        int32_t flag = -1;
        ASSERT_EQ(KVX_getWaveOutCapsA(file.path(), c.tag, &voiceFlags, &flag), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(flag, -1);
            continue;
        }
        EXPECT_EQ(static_cast<uint32_t>(flag), c.flag);
        EXPECT_EQ(voiceFlags, 1);
    }
    int32_t out = 0;
    EXPECT_EQ(KVX_getWaveOutCapsA("/tmp", KVXTAG_PCM, nullptr, &out), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getWaveOutCapsA("/tmp", KVXTAG_PCM, &out, nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getWaveOutCapsW(u"/nonexistent/voice", KVXTAG_PCM, &out, &out),
              KVXERR_WAVEDICNAME);
}

TEST(WaveFormatRecord, FilledFromTheFlagTable) {
    struct Case {
        int32_t tag;
        uint32_t flag;
        uint32_t expected;
        uint16_t channels;
        uint32_t rate, average;
        uint16_t align, bits;
    };
    const Case kCases[] = {
        {KVXTAG_PCM, KVXFMT_11S16, 0, 2, 11025, 44100, 4, 16},
        {KVXTAG_MULAW, KVXFMT_08M08, 0, 1, 8000, 8000, 1, 8},
        {KVXTAG_PCM, KVXFMT_16S16, 0, 2, 16000, 64000, 4, 16},
        {KVXTAG_PCM, KVXFMT_44S08, 0, 2, 44100, 88200, 2, 8},
        {KVXTAG_PCM, 3, KVXERR_INVALPARAM, 0, 0, 0, 0, 0},
        {KVXTAG_PCM, 0x00001000, KVXERR_INVALPARAM, 0, 0, 0, 0, 0},
        {KVXTAG_PCM, 0, KVXERR_INVALPARAM, 0, 0, 0, 0, 0},
        {2, KVXFMT_22M16, KVXERR_INVALPARAM, 0, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.tag) + "/" + std::to_string(c.flag));
        WAVEFORMATEX* format = nullptr;
        ASSERT_EQ(KVX_createWaveFormat(c.tag, c.flag, &format), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(format, nullptr);
            continue;
        }
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->wFormatTag, c.tag);
        EXPECT_EQ(format->nChannels, c.channels);
        EXPECT_EQ(format->nSamplesPerSec, c.rate);
        EXPECT_EQ(format->nAvgBytesPerSec, c.average);
        EXPECT_EQ(format->nBlockAlign, c.align);
        EXPECT_EQ(format->wBitsPerSample, c.bits);
        EXPECT_EQ(format->cbSize, 0);
        EXPECT_EQ(KVX_freeWaveFormat(format), 0u);
    }
    EXPECT_EQ(KVX_createWaveFormat(KVXTAG_PCM, KVXFMT_22M16, nullptr), KVXERR_INVALPARAM);
}

TEST(OutputFormatCheck, AcceptsExactlyTheOfferedRecords) {
    Header h;
    ScratchFile file("check");
    file.write(headerBytes(h));
    const WAVEFORMATEX native = {KVXTAG_PCM, 1, 22050, 44100, 2, 16, 0};
    const WAVEFORMATEX muLaw = {KVXTAG_MULAW, 1, 22050, 22050, 1, 8, 0};
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        uint32_t expected;
    };
    WAVEFORMATEX extraBytes = native;
    extraBytes.cbSize = 2;
    WAVEFORMATEX stereo = {KVXTAG_PCM, 2, 22050, 88200, 4, 16, 0};
    WAVEFORMATEX otherRate = {KVXTAG_PCM, 1, 16000, 32000, 2, 16, 0};
    WAVEFORMATEX eightBitPcm = {KVXTAG_PCM, 1, 22050, 22050, 1, 8, 0};
    WAVEFORMATEX wrongAverage = native;
    wrongAverage.nAvgBytesPerSec = 44101;
    WAVEFORMATEX adpcm = {0x11, 1, 22050, 11025, 1, 4, 0};
    const Case kCases[] = {
        {"native", native, 0},
        {"mu-law", muLaw, 0},
        {"extra bytes", extraBytes, KVXERR_WAVEFORMAT},
        {"stereo", stereo, KVXERR_WAVEFORMAT},
        {"other rate", otherRate, KVXERR_WAVEFORMAT},
        {"8-bit PCM", eightBitPcm, KVXERR_WAVEFORMAT},
        {"wrong average", wrongAverage, KVXERR_WAVEFORMAT},
        {"IMA ADPCM tag", adpcm, KVXERR_WAVEFORMAT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkOutputFormat(file.path(), c.format), c.expected);
    }
}

}  // namespace
}  // namespace kvx::api::testing
