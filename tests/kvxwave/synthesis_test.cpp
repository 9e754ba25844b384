// Unit selection's command stream, waveform assembly, and what a voice whose tables point at
// missing or short units does to generation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvxwave/kvxwave.h"
#include "kvxwave/prosody/duration_model.h"
#include "kvxwave/prosody/element_parser.h"
#include "kvxwave/prosody/reading_unit.h"
#include "kvxwave/signal/assembler.h"
#include "kvxwave/signal/command_stream.h"
#include "kvxwave/signal/unit_selection.h"
#include "kvxwave/wavedic/wave_dictionary.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave {
namespace {

using testing::Handle;
using testing::sjis;
using testing::VoiceFile;
using tools::wavedic::TestVoiceOptions;
using tools::wavedic::WaveVoice;

// One decoded command. segment is filled only for non-silence codes and value only for silence, so
// the other stays zeroed.
struct Command {
    uint16_t code;
    signal::SegmentCommand segment;  // segment commands
    uint16_t value;                  // silence length
};

std::vector<Command> decodeStream(const std::vector<uint8_t>& s) {
    std::vector<Command> out;
    // Reads a little-endian 16-bit word at byte offset at.
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(s[at] | (s[at + 1] << 8)); };
    // Stops at a zero code or when fewer than two bytes remain, so a stream without its end code
    // still decodes up to its last whole code word.
    for (size_t at = 0; at + 2 <= s.size();) {
        Command c{u16(at), {}, 0};
        if (c.code == 0) break;
        // A silence is 4 bytes: the code and the length in samples.
        if (c.code == signal::command::kSilence) {
            c.value = u16(at + 2);
            at += 4;
        } else {
            c.segment.code = c.code;
            c.segment.gain = u16(at + 2);
            // The 32-bit sample position is stored as a low word followed by a high word.
            c.segment.position = u16(at + 4) | (uint32_t{u16(at + 6)} << 16);
            c.segment.left = u16(at + 8);
            c.segment.right = u16(at + 10);
            c.segment.period = u16(at + 12);
            // Join commands take 526 bytes in all. Only their 14-byte header is decoded, and the
            // remaining 512 bytes are stepped over.
            at += c.code == signal::command::kJoin ? 526 : 14;
        }
        out.push_back(c);
    }
    return out;
}

// The command stream of the first unit of `utf8` on `voice`, with a flat 120 Hz pitch track.
std::vector<Command> streamOf(const WaveVoice& voice, const char* utf8,
                              signal::SelectionResult* result = nullptr) {
    // The voice exists as a file only for the length of this call, and the file is removed when
    // file goes out of scope.
    VoiceFile file(voice, "stream");
    wavedic::WaveDictionary dictionary;
    EXPECT_TRUE(dictionary.open(file.path()));
    const std::string text = sjis(utf8);
    prosody::ReadingUnit unit;
    // Only the first reading unit of the Shift_JIS text is cut and synthesised.
    prosody::readUnit(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                      prosody::CutMode::kSynthesis, &unit);
    prosody::ElementList elements;
    prosody::parseElements(unit.symbols, 0, &elements);
    prosody::TimingList timing;
    // Timing is built at a fixed rate of 7.0, so every test sees the same durations whatever the
    // voice settings.
    prosody::buildTimingList(elements.elements, 7.0, &timing);
    // A flat track of 125 each gives a 128-sample period at the 16 kHz rate the tests assume. With
    // 2000 entries it outlasts any of the short texts used.
    std::vector<uint16_t> frequency(2000, 125);
    signal::UnitSelector selector;
    std::vector<uint8_t> stream;
    // The selection result is returned through result when it is given. The stream is decoded
    // either way, so a failed selection still yields whatever was written.
    const signal::SelectionResult r =
        selector.select(timing, frequency, voice.sampleRate, dictionary.layout(), &stream);
    if (result != nullptr) *result = r;
    return decodeStream(stream);
}

// Sets the recorded level of every entry of class `c` in the voice's value lists.
void setLevel(WaveVoice* voice, int c, uint16_t level) {
    // unitIndex and valueLists are walked with the same record and entry indices, so both are
    // assumed to have the same shape.
    for (size_t r = 0; r < voice->unitIndex.size(); ++r) {
        for (size_t e = 0; e < voice->unitIndex[r].size(); ++e) {
            if (voice->unitIndex[r][e].lastClass == c) voice->valueLists[r][e] = level;
        }
    }
}

TEST(UnitSelection, WritesAPauseAsSilenceBetweenTwoMarkers) {
    const auto commands = streamOf(tools::wavedic::makeTestVoice({}), "、");
    // 300 ms at 16 kHz: a marker one period in, the silence, a marker one period before the
    // end, so that the marks advance by exactly the pause.
    ASSERT_EQ(commands.size(), 3u);
    // The two markers carry gain 0, so they place pitch marks without adding sound.
    EXPECT_EQ(commands[0].code, signal::command::kVoiced);
    EXPECT_EQ(commands[0].segment.gain, 0);
    EXPECT_EQ(commands[0].segment.period, 128);
    EXPECT_EQ(commands[1].code, signal::command::kSilence);
    // 300 ms at 16 kHz is 4800 samples. Taking away the two 128-sample marker periods leaves 4544
    // samples of silence.
    EXPECT_EQ(commands[1].value, 4800 - 128 - 128);
    EXPECT_EQ(commands[2].segment.period, 128);
}

// The expected gains are relative to 1024, which is unity. Half and a quarter of the target both
// expect 2048, so the boost stops at twice unity. A level of 4000 is cut to 512.
TEST(UnitSelection, NormalisesVowelPowerToItsTarget) {
    struct Case {
        const char* name;
        const char* text;
        int cls;
        uint16_t level;
        uint16_t gain;
    };
    const Case kCases[] = {
        {"half the target", "ア、", 1, 1235, 2048},
        {"a quarter of the target", "ア、", 1, 617, 2048},
        {"at the target", "オ、", 5, 2200, 1024},
        {"above the target", "エ、", 4, 4000, 512},
        {"devoiced at 800", "キ％、", 6, 800, 512},
        {"devoiced below 400", "キ％、", 6, 300, 1024},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WaveVoice voice = tools::wavedic::makeTestVoice({});
        setLevel(&voice, c.cls, c.level);
        const auto commands = streamOf(voice, c.text);
        int vowelSegments = 0;
        for (const Command& cmd : commands) {
            // Markers (gain 0) and silences carry no recorded sound, so they are skipped.
            if (cmd.segment.gain == 0 || cmd.code == signal::command::kSilence) continue;
            // The test voice records each class in its own samples: the vowel's are those of
            // class c (voiced runs or noise), the consonant's keep unity gain.
            if (cmd.segment.gain != 1024 || c.gain == 1024) ++vowelSegments;
            if (cmd.segment.gain != 1024) {
                EXPECT_EQ(cmd.segment.gain, c.gain);
            }
        }
        // More than three matching segments are required, so a case where the gain reaches only a
        // few segments still fails.
        EXPECT_GT(vowelSegments, 3);
    }
}

TEST(UnitSelection, VoicedPeriodsFollowThePitchTrack) {
    // A and O come from two recordings (silence-A and O-silence), so they are cross-faded in
    // one join region where they meet.
    const auto commands = streamOf(tools::wavedic::makeTestVoice({}), "アオ、");
    int voiced = 0, joins = 0;
    for (const Command& c : commands) {
        if (c.code == signal::command::kVoiced && c.segment.gain != 0) {
            // Only sounding voiced segments are checked, because the zero-gain markers also carry
            // periods.
            EXPECT_EQ(c.segment.period, 128);  // 16000 / 125 Hz
            ++voiced;
        }
        if (c.code == signal::command::kJoin) ++joins;
    }
    EXPECT_GT(voiced, 10);
    // Exactly one join is expected: the single place where the two recordings meet.
    EXPECT_EQ(joins, 1);
}

// A voiceless sound stretched past its recording repeats noise segments; at one fixed step
// the repeats would buzz at that rate, so their steps vary, never past the segment's length.
TEST(UnitSelection, RepeatedNoiseSegmentsComeAtVaryingSteps) {
    // The long-vowel marks stretch the voiceless s sound well past its recording, which forces
    // repeated noise segments.
    const auto commands = streamOf(tools::wavedic::makeTestVoice({}), "スーーーー、");
    int repeats = 0;
    bool varied = false;
    uint16_t firstStep = 0;
    for (size_t i = 1; i < commands.size(); ++i) {
        const Command& c = commands[i];
        const Command& before = commands[i - 1];
        // A repeat is an unvoiced segment at the same sample position as the unvoiced segment just
        // before it.
        if (c.code != signal::command::kUnvoiced || before.code != signal::command::kUnvoiced ||
            c.segment.position != before.segment.position)
            continue;
        ++repeats;
        // A step never exceeds left plus right, the length of the segment being repeated.
        EXPECT_LE(c.segment.period, c.segment.left + c.segment.right);
        // The first repeat's step is the reference, and any repeat with a different step sets
        // varied.
        if (firstStep == 0) firstStep = c.segment.period;
        if (c.segment.period != firstStep) varied = true;
    }
    ASSERT_GT(repeats, 2);
    EXPECT_TRUE(varied);
}

TEST(UnitSelection, FailsUnitsTheTablesCannotHold) {
    struct Case {
        const char* name;
        void (*spoil)(WaveVoice*);
        signal::SelectionResult result;
    };
    const Case kCases[] = {
        {"group names a missing record",
         [](WaveVoice* v) {
             // Each group is pointed at record 4000, a record the test voice does not have.
             for (auto& d : v->tables.tableD) d = 4000;
         },
         signal::SelectionResult::kBadUnit},
        {"group names an entry past its record",
         [](WaveVoice* v) {
             // Each group is pointed at entry 7, which lies past the end of its record.
             for (auto& e : v->tables.tableE) e = 7;
         },
         signal::SelectionResult::kBadUnit},
        {"no recording of a phoneme at all",
         [](WaveVoice* v) {
             // No pair has a group, and every recording of A becomes one of O: nothing can
             // say A.
             for (auto& row : v->tables.tableA) row.fill(0xFFFF);
             // With every pair group in tables A and B set to 0xFFFF, the single-phoneme fallback
             // is the only route left. The next loop takes away that route for class 1 as well.
             for (auto& row : v->tables.tableB) row.fill(0xFFFF);
             for (auto& record : v->unitIndex) {
                 for (auto& e : record) {
                     // Each entry ending in class 1 is rewritten as {5, 5}.
                     if (e.lastClass == 1) e = {5, 5};
                 }
             }
         },
         signal::SelectionResult::kNoPath},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WaveVoice voice = tools::wavedic::makeTestVoice({});
        c.spoil(&voice);
        signal::SelectionResult result = signal::SelectionResult::kOk;
        // The text needs both k and A, so each spoiled table is hit. The stream itself is ignored,
        // and only the result is checked.
        streamOf(voice, "カア、", &result);
        EXPECT_EQ(result, c.result);
    }
}

TEST(UnitSelection, FallsBackToSinglePhonemesForMissingPairs) {
    WaveVoice voice = tools::wavedic::makeTestVoice({});
    // No recording of k before A: the pair's group is empty.
    voice.tables.tableB[38 - 10][0] = 0xFFFF;
    // The result starts as kNoPath, so the test passes only if select itself reports kOk.
    signal::SelectionResult result = signal::SelectionResult::kNoPath;
    const auto commands = streamOf(voice, "カ、", &result);
    EXPECT_EQ(result, signal::SelectionResult::kOk);
    EXPECT_GT(commands.size(), 5u);
}

// A hand-written stream of 100 samples of silence and one 80-sample noise segment must come out
// sample for sample. Malformed streams must then be rejected.
TEST(Assembly, ReadsTheStreamAndPlacesSegments) {
    const WaveVoice voice = tools::wavedic::makeTestVoice({});
    VoiceFile file(voice, "assembly");
    wavedic::WaveDictionary dictionary;
    ASSERT_TRUE(dictionary.open(file.path()));
    // The noise of class s (34): its first segment.
    const auto& noise = voice.units[34][0];
    // Taking half the length away from value gives the index of the segment's first sample.
    const uint32_t start = noise.value - static_cast<uint32_t>(noise.length / 2);
    std::vector<uint8_t> stream;
    signal::CommandWriter w(&stream);
    w.silence(100);
    // The position is given in bytes, which is twice the sample index, as the comparison with
    // samples[start + i] below confirms.
    w.segment({signal::command::kUnvoiced, 1024, 2 * start, 40, 40, 40});
    w.end();
    signal::Assembler assembler;
    std::vector<int16_t> out;
    ASSERT_TRUE(assembler.assemble(stream, {}, &dictionary, &out));
    // 100 samples of silence, then left plus right, 40 + 40, for the segment.
    ASSERT_EQ(out.size(), 100u + 40 + 40);
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(out[i], 0);
    // Volume 7 and unity gain reproduce the recorded samples between the fades.
    for (size_t i = 16; i < 64; ++i) {
        // Only samples 16 to 63 are compared, so 16 samples at each edge are left out for the
        // fades.
        EXPECT_EQ(out[100 + i], voice.samples[start + i]) << i;
    }

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    const Case kCases[] = {
        {"unknown code", {0x99, 0x00, 0x00, 0x00}, false},
        {"segment cut short", {0x84, 0x00, 0x00, 0x04}, false},
        {"samples past the data",
         {0x84, 0x00, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0x0F, 0x10, 0x00, 0x10, 0x00, 0x10, 0x00},
         false},
        {"empty stream", {}, true},
        {"volume, offset and tone settings",
         {0xC0, 0x00, 0x05, 0x00, 0xC1, 0x00, 0xF0, 0xFF, 0xC2, 0x00, 0x01, 0x00, 0xE1, 0x00},
         true},
    };
    // One assembler is reused for every case, so a failed stream must not spoil the next call.
    for (const Case& c : kCases) {
        EXPECT_EQ(assembler.assemble(c.bytes, {}, &dictionary, &out), c.ok) << c.name;
    }
}

TEST(Assembly, NegativeVolumeOffsetFallsBackToTheDefaultLevel) {
    const WaveVoice voice = tools::wavedic::makeTestVoice({});
    VoiceFile file(voice, "offset");
    wavedic::WaveDictionary dictionary;
    ASSERT_TRUE(dictionary.open(file.path()));
    const auto& noise = voice.units[34][0];
    const uint32_t start = noise.value - static_cast<uint32_t>(noise.length / 2);
    // The same segment is rendered after a command carrying offset as a little-endian 16-bit
    // value, with the given volume setting.
    auto render = [&](int16_t offset, int volume) {
        std::vector<uint8_t> stream;
        signal::CommandWriter w(&stream);
        const std::vector<uint8_t> set = {0xC1, 0x00, static_cast<uint8_t>(offset & 0xFF),
                                          static_cast<uint8_t>((offset >> 8) & 0xFF)};
        stream.insert(stream.end(), set.begin(), set.end());
        w.segment({signal::command::kUnvoiced, 1024, 2 * start, 40, 40, 40});
        w.end();
        signal::Assembler assembler;
        signal::AssemblySettings settings;
        settings.volume = volume;
        std::vector<int16_t> out;
        EXPECT_TRUE(assembler.assemble(stream, settings, &dictionary, &out));
        return out;
    };
    // Volume 2 plus offset -5 gives level -3. Because it is negative, the default level 7 is used,
    // so the output matches offset 0 at volume 7. An offset of -1 gives level 1, which is not
    // replaced and must sound different.
    EXPECT_EQ(render(-5, 2), render(0, 7)) << "level -3 is taken as 7";
    EXPECT_NE(render(-1, 2), render(0, 7));
}

// Every class-1 unit is given a position 5000 samples past the end of the sample data.
TEST(SynthesisFaults, BrokenVoiceFailsTheUnitWithNoMem) {
    WaveVoice voice = tools::wavedic::makeTestVoice({});
    // Every recording of A points at samples beyond the end of the data.
    for (auto& word : voice.units[1])
        word.value = static_cast<uint32_t>(voice.samples.size()) + 5000;
    VoiceFile file(voice, "broken");
    ASSERT_TRUE(file.ok());
    Handle handle(file.path());
    ASSERT_EQ(handle.status(), 0);
    const std::string text = sjis("ア、");
    ASSERT_EQ(SYT2_prepareA(handle.get(), text.c_str(), 0, 0, nullptr), 0);
    std::vector<uint8_t> buffer(4096);
    uint32_t written = 0;
    // The very first generate call must fail with SYTERR_NOMEM. The following stop must still
    // return 0, so the handle stays usable.
    EXPECT_EQ(SYT2_generate(handle.get(), buffer.data(), 4096, &written, nullptr), SYTERR_NOMEM);
    EXPECT_EQ(SYT2_stop(handle.get()), 0);
}

// Very long, pause-heavy and tag-laden texts must each reach a final status of 0 within the call
// cap of generateAll, on one handle reused after each stop.
TEST(SynthesisFaults, ExtremeStringsGiveAudioOrAnEnd) {
    VoiceFile file(TestVoiceOptions{}, "extreme");
    Handle handle(file.path());
    ASSERT_EQ(handle.status(), 0);
    std::string many;
    // 1000 of the same mora in a single text.
    for (int i = 0; i < 1000; ++i) many += "ア";
    std::string pauses;
    // Twenty long pause tags, each followed by a mora, before the closing tag.
    for (int i = 0; i < 20; ++i) pauses += "＠９９／ア";
    const std::string kTexts[] = {
        many,
        pauses + "＠９９。",
        "ＰＸＳ９Ｌ９Ｖ９Ｉ３Ｔ１　ン’ー＊ッ”ー、",
        "ＫＫＫＫＫＫＮＮＮＮ＜＜＜’’’／／／／。",
        "＃６４＃",
    };
    for (const std::string& utf8 : kTexts) {
        const std::string text = sjis(utf8.c_str());
        ASSERT_EQ(SYT2_prepareA(handle.get(), text.c_str(), 0, 0, nullptr), 0);
        int32_t last = -99;
        // Only the final status matters here. The audio is discarded, and 64 KiB buffers keep the
        // number of calls low.
        testing::generateAll(handle.get(), 65536, &last);
        EXPECT_EQ(last, 0) << utf8.substr(0, 40);
        SYT2_stop(handle.get());
    }
}

}  // namespace
}  // namespace kvx::wave
