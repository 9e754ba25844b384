// Voice settings of an engine with a waveform component over a real voice: the mapping of
// every setting to the library, the mode rules, pitch by frequency, reset and the output
// format.
#include <gtest/gtest.h>

#include <cstring>

#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/fake_libraries.h"
#include "tests/kvxapi/waveform_test_voice.h"

namespace kvx::api::testing {
namespace {

class WaveformSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(voice_.ok());
        ASSERT_EQ(engine_.status(), 0u);
    }
    KVX_HANDLE h() const { return engine_.get(); }

    VoiceFile voice_;
    WaveEngine engine_{voice_.path()};
};

using IntGet = uint32_t(KVX_CDECL*)(KVX_HANDLE, int32_t*);
using IntSet = uint32_t(KVX_CDECL*)(KVX_HANDLE, int32_t);

struct IntSetting {
    const char* name;
    IntGet get;
    IntSet set;
    int32_t initial;
    int32_t valid;
    int32_t invalid;
};

const IntSetting kIntSettings[] = {
    {"speed", KVX_getSpeed, KVX_setSpeed, 5, 9, 10},
    {"speed rate", KVX_getSpeedRate, KVX_setSpeedRate, 0, 9, -1},
    {"pitch", KVX_getPitch, KVX_setPitch, 3, 5, 0},
    {"volume", KVX_getVolume, KVX_setVolume, 7, 0, 10},
    {"tone", KVX_getTone, KVX_setTone, 0, 1, 2},
    {"emphasis", KVX_getEmphasis, KVX_setEmphasis, 0, 1, -1},
    {"intonation", KVX_getIntonation, KVX_setIntonation, 2, 3, 4},
};

TEST_F(WaveformSettings, IntegerSettingsReachTheLibrary) {
    for (const IntSetting& s : kIntSettings) {
        SCOPED_TRACE(s.name);
        int32_t value = -99;
        ASSERT_EQ(s.get(h(), &value), 0u);
        EXPECT_EQ(value, s.initial);
        EXPECT_EQ(s.set(h(), s.valid), 0u);
        EXPECT_EQ(s.get(h(), &value), 0u);
        EXPECT_EQ(value, s.valid);
        EXPECT_EQ(s.set(h(), s.invalid), KVXERR_INVALPARAM);
        EXPECT_EQ(lastError(), KVXERR_INVALPARAM);
        EXPECT_EQ(s.get(h(), &value), 0u);
        EXPECT_EQ(value, s.valid);
        EXPECT_EQ(s.get(h(), nullptr), KVXERR_INVALPARAM);
        EXPECT_EQ(s.get(nullptr, &value), KVXERR_INVALHANDLE);
        EXPECT_EQ(s.set(nullptr, s.valid), KVXERR_INVALHANDLE);
        s.set(h(), s.initial);
    }
}

TEST_F(WaveformSettings, ToneAndEmphasisAreOneSetting) {
    int32_t value = 0;
    ASSERT_EQ(KVX_setTone(h(), 1), 0u);
    EXPECT_EQ(KVX_getEmphasis(h(), &value), 0u);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(KVX_setEmphasis(h(), 0), 0u);
    EXPECT_EQ(KVX_getTone(h(), &value), 0u);
    EXPECT_EQ(value, 0);
}

TEST(WaveformVoiceType, IsTheDictionarysAndCannotChange) {
    struct Case {
        uint8_t voiceFlag;
        int32_t voiceType;
    };
    const Case kCases[] = {{1, 2}, {2, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.voiceFlag));
        VoiceFile voice(16000, c.voiceFlag);
        WaveEngine engine(voice.path());
        ASSERT_EQ(engine.status(), 0u);
        int32_t type = 0;
        ASSERT_EQ(KVX_getVoiceType(engine.get(), &type), 0u);
        EXPECT_EQ(type, c.voiceType);
        EXPECT_EQ(KVX_setVoiceType(engine.get(), 3 - c.voiceType), 0u);
        EXPECT_EQ(KVX_getVoiceType(engine.get(), &type), 0u);
        EXPECT_EQ(type, c.voiceType);
        EXPECT_EQ(KVX_setVoiceType(engine.get(), 0), KVXERR_INVALPARAM);
        EXPECT_EQ(KVX_setVoiceType(engine.get(), 3), KVXERR_INVALPARAM);
    }
}

TEST_F(WaveformSettings, RealSettings) {
    double ratio = -1;
    ASSERT_EQ(KVX_getWaveMakeRatio(h(), &ratio), 0u);
    EXPECT_EQ(ratio, 1.0);
    EXPECT_EQ(KVX_setWaveMakeRatio(h(), 5.0), 0u);
    EXPECT_EQ(KVX_getWaveMakeRatio(h(), &ratio), 0u);
    EXPECT_EQ(ratio, 2.0);
    EXPECT_EQ(KVX_setWaveMakeRatio(h(), 0.1), 0u);
    EXPECT_EQ(KVX_getWaveMakeRatio(h(), &ratio), 0u);
    EXPECT_EQ(ratio, 0.5);

    ASSERT_EQ(KVX_getEchoRatio(h(), &ratio), 0u);
    EXPECT_EQ(ratio, 0.0);
    EXPECT_EQ(KVX_setEchoRatio(h(), 0.25), 0u);
    EXPECT_EQ(KVX_setEchoRatio(h(), 1.0), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_setEchoRatio(h(), -0.1), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getEchoRatio(h(), &ratio), 0u);
    EXPECT_EQ(ratio, 0.25);
    EXPECT_EQ(KVX_getEchoRatio(h(), nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getWaveMakeRatio(nullptr, &ratio), KVXERR_INVALHANDLE);
}

TEST_F(WaveformSettings, ModeOneHasStepsAndNoFrequencies) {
    int32_t mode = -1;
    ASSERT_EQ(KVX_ModeGet(h(), &mode), 0u);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(KVX_ModeSet(h(), 2), KVXERR_INVALPARAM);
    ASSERT_EQ(KVX_ModeSet(h(), 1), 0u);
    EXPECT_EQ(KVX_ModeGet(h(), &mode), 0u);
    EXPECT_EQ(mode, 1);

    int32_t value = 0;
    EXPECT_EQ(KVX_getSpeedRate(h(), &value), KVXERR_INVALMODE);
    EXPECT_EQ(KVX_setPitch(h(), -10), 0u);
    EXPECT_EQ(KVX_getPitch(h(), &value), 0u);
    EXPECT_EQ(value, -10);
    uint32_t frequency = 0;
    EXPECT_EQ(KVX_getPitchByFrequency(h(), &frequency, KVXPITCH_CURRENT), KVXERR_INVALMODE);
    EXPECT_EQ(KVX_setPitchByFrequency(h(), 140), KVXERR_INVALMODE);
    EXPECT_EQ(KVX_setPitchByFrequency(h(), 0x10000), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_ModeGet(h(), nullptr), KVXERR_INVALPARAM);
}

TEST_F(WaveformSettings, PitchByFrequencyChoosesTheNearestLevel) {
    uint32_t lowest = 0;
    uint32_t highest = 0;
    ASSERT_EQ(KVX_getPitchRange(h(), &lowest, &highest), 0u);
    EXPECT_EQ(lowest, 100u);
    EXPECT_EQ(highest, 180u);
    EXPECT_EQ(KVX_getPitchRange(h(), nullptr, &highest), KVXERR_INVALPARAM);

    struct Case {
        uint32_t request;
        uint32_t expected;  // status
        int32_t level;
        uint32_t current;
    };
    const Case kCases[] = {
        {110, 0, 1, 110},  // the midpoint of levels 1 and 2 takes the lower level
        {111, 0, 2, 111},
        {100, 0, 1, 100},
        {150, 0, 3, 150},
        {151, 0, 4, 151},
        {180, 0, 5, 180},
        {0, 0, 1, 100},
        {0xFFFF, 0, 5, 180},
        {99, KVXERR_INVALPARAM, 5, 180},
        {181, KVXERR_INVALPARAM, 5, 180},
        {0x10000, KVXERR_INVALPARAM, 5, 180},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(KVX_setPitchByFrequency(h(), c.request), c.expected);
        int32_t level = 0;
        EXPECT_EQ(KVX_getPitch(h(), &level), 0u);
        EXPECT_EQ(level, c.level);
        uint32_t current = 0;
        EXPECT_EQ(KVX_getPitchByFrequency(h(), &current, KVXPITCH_CURRENT), 0u);
        EXPECT_EQ(current, c.current);
    }
    ASSERT_EQ(KVX_setPitchByFrequency(h(), 111), 0u);
    uint32_t frequency = 0;
    EXPECT_EQ(KVX_getPitchByFrequency(h(), &frequency, KVXPITCH_CURRENT), 0u);
    EXPECT_EQ(frequency, 111u);
    EXPECT_EQ(KVX_getPitchByFrequency(h(), &frequency, KVXPITCH_BASE), 0u);
    EXPECT_EQ(frequency, 120u);
    EXPECT_EQ(KVX_getPitchByFrequency(h(), &frequency, 2), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getPitchByFrequency(h(), nullptr, 0), KVXERR_INVALPARAM);

    // Setting a level makes its base frequency the current one.
    ASSERT_EQ(KVX_setPitch(h(), 4), 0u);
    EXPECT_EQ(KVX_getPitchByFrequency(h(), &frequency, KVXPITCH_CURRENT), 0u);
    EXPECT_EQ(frequency, 160u);
}

TEST_F(WaveformSettings, ResetRestoresTheSettingsOfCreationButNotTheRatiosOrMode) {
    ASSERT_EQ(KVX_setSpeed(h(), 1), 0u);
    ASSERT_EQ(KVX_setSpeedRate(h(), 4), 0u);
    ASSERT_EQ(KVX_setPitch(h(), 5), 0u);
    ASSERT_EQ(KVX_setVolume(h(), 2), 0u);
    ASSERT_EQ(KVX_setTone(h(), 1), 0u);
    ASSERT_EQ(KVX_setIntonation(h(), 0), 0u);
    ASSERT_EQ(KVX_setEchoRatio(h(), 0.5), 0u);
    ASSERT_EQ(KVX_setWaveMakeRatio(h(), 1.5), 0u);
    ASSERT_EQ(KVX_ModeSet(h(), 1), 0u);
    ASSERT_EQ(KVX_setSpeed(h(), -7), 0u);  // a step of mode 1

    ASSERT_EQ(KVX_reset(h()), 0u);

    int32_t mode = -1;
    EXPECT_EQ(KVX_ModeGet(h(), &mode), 0u);
    EXPECT_EQ(mode, 1);
    int32_t step = 0;
    EXPECT_EQ(KVX_getSpeed(h(), &step), 0u);
    EXPECT_EQ(step, -7);  // mode 1's own settings are not captured
    ASSERT_EQ(KVX_ModeSet(h(), 0), 0u);
    for (const IntSetting& s : kIntSettings) {
        SCOPED_TRACE(s.name);
        int32_t value = -99;
        EXPECT_EQ(s.get(h(), &value), 0u);
        EXPECT_EQ(value, s.initial);
    }
    double ratio = 0;
    EXPECT_EQ(KVX_getEchoRatio(h(), &ratio), 0u);
    EXPECT_EQ(ratio, 0.5);
    EXPECT_EQ(KVX_getWaveMakeRatio(h(), &ratio), 0u);
    EXPECT_EQ(ratio, 1.5);
    uint32_t frequency = 0;
    EXPECT_EQ(KVX_getPitchByFrequency(h(), &frequency, KVXPITCH_CURRENT), 0u);
    EXPECT_EQ(frequency, 140u);
}

TEST(WaveformOutputFormat, NativeOrRequestedFormatIsKept) {
    VoiceFile voice(22050);
    ASSERT_TRUE(voice.ok());
    struct Case {
        const char* name;
        bool request;
        WAVEFORMATEX format;
        uint32_t expected;
    };
    const WAVEFORMATEX native = {KVXTAG_PCM, 1, 22050, 44100, 2, 16, 0};
    const WAVEFORMATEX muLaw = {KVXTAG_MULAW, 1, 22050, 22050, 1, 8, 0};
    WAVEFORMATEX extraBytes = native;
    extraBytes.cbSize = 2;
    const WAVEFORMATEX otherRate = {KVXTAG_PCM, 1, 16000, 32000, 2, 16, 0};
    const Case kCases[] = {
        {"none requested", false, native, 0},
        {"PCM requested", true, native, 0},
        {"mu-law requested", true, muLaw, 0},
        {"extra bytes", true, extraBytes, KVXERR_WAVEFORMAT},
        {"other rate", true, otherRate, KVXERR_WAVEFORMAT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WaveEngine engine(voice.path(), c.request ? &c.format : nullptr);
        ASSERT_EQ(engine.status(), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(engine.get(), nullptr);
            continue;
        }
        WAVEFORMATEX* format = nullptr;
        ASSERT_EQ(KVX_getWaveFormat(engine.get(), &format), 0u);
        EXPECT_EQ(std::memcmp(format, &c.format, sizeof(WAVEFORMATEX)), 0);
        EXPECT_EQ(KVX_freeWaveFormat(format), 0u);
        EXPECT_EQ(KVX_getWaveFormat(engine.get(), nullptr), KVXERR_INVALPARAM);
    }
}

TEST(WaveformComponent, EngineWithoutItAnswersPlainly) {
    TemporaryFile dictionary;
    KVX_CREATEPARAMA param = syncParam(dictionary.path());
    param.components = KVXCOMP_LINGUISTIC;
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    int32_t mode = -1;
    EXPECT_EQ(KVX_ModeGet(handle, &mode), 0u);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(KVX_ModeSet(handle, 1), 0u);
    EXPECT_EQ(KVX_ModeGet(handle, nullptr), KVXERR_INVALPARAM);
    int32_t value = 0;
    EXPECT_EQ(KVX_getSpeed(handle, &value), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_setVoiceType(handle, 1), KVXERR_INVALHANDLE);
    uint32_t low = 0;
    EXPECT_EQ(KVX_getPitchRange(handle, &low, &low), KVXERR_INVALHANDLE);
    WAVEFORMATEX* format = nullptr;
    EXPECT_EQ(KVX_getWaveFormat(handle, &format), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_generatePcmStartA(handle, "x", 1), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_delete(handle), 0u);
}

}  // namespace
}  // namespace kvx::api::testing
