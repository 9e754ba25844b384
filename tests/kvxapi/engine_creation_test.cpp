// Creation and deletion of engines without a worker, and the checks of the creation record.
#include <gtest/gtest.h>

#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/fake_libraries.h"

namespace kvx::api::testing {
namespace {

class EngineCreation : public ::testing::Test {
  protected:
    void TearDown() override {
        // Whatever happened, no library handle is left behind.
        EXPECT_EQ(fakeState().liveLinguistic.load(), 0);
        EXPECT_EQ(fakeState().liveWaveform.load(), 0);
        fakeState().failedDictionaries = 0;
        fakeState().waveformCreateResult = 0;
    }
    TemporaryFile dictionary_;
};

struct Case {
    const char* name;
    void (*edit)(KVX_CREATEPARAMA& param);
    uint32_t expected;
};

const Case kRefused[] = {
    {"linguistic type 3", [](KVX_CREATEPARAMA& p) { p.linguisticType = 3; }, KVXERR_INVALPARAM},
    {"negative linguistic type", [](KVX_CREATEPARAMA& p) { p.linguisticType = -1; },
     KVXERR_INVALPARAM},
    {"missing system dictionary",
     [](KVX_CREATEPARAMA& p) { p.systemDictionary = "/nonexistent/system.dic"; }, KVXERR_DICOPEN},
    {"null system dictionary", [](KVX_CREATEPARAMA& p) { p.systemDictionary = nullptr; },
     KVXERR_DICOPEN},
    {"null wave dictionary", [](KVX_CREATEPARAMA& p) { p.waveDictionary = nullptr; },
     KVXERR_INVALPARAM},
    {"callback mode without target", [](KVX_CREATEPARAMA& p) { p.notifyMode = 1; },
     KVXERR_INVALPARAM},
    {"message mode without target", [](KVX_CREATEPARAMA& p) { p.notifyMode = 2; },
     KVXERR_INVALPARAM},
    {"mode 4",
     [](KVX_CREATEPARAMA& p) {
         p.notifyMode = 4;
         p.notifyTarget.window = reinterpret_cast<KVX_HWND>(0x10);
     },
     KVXERR_INVALPARAM},
    {"message base below range",
     [](KVX_CREATEPARAMA& p) {
         p.notifyMode = 2;
         p.notifyTarget.window = reinterpret_cast<KVX_HWND>(0x10);
         p.messageBase = 0x3FF;
     },
     KVXERR_INVALPARAM},
    {"message base above range",
     [](KVX_CREATEPARAMA& p) {
         p.notifyMode = 2;
         p.notifyTarget.window = reinterpret_cast<KVX_HWND>(0x10);
         p.messageBase = 0x7B80;
     },
     KVXERR_INVALPARAM},
};

TEST_F(EngineCreation, RefusesBadRecordsWithoutWritingTheHandle) {
    for (const Case& c : kRefused) {
        SCOPED_TRACE(c.name);
        KVX_CREATEPARAMA param = syncParam(dictionary_.path());
        c.edit(param);
        KVX_HANDLE handle = reinterpret_cast<KVX_HANDLE>(0x1234);
        EXPECT_EQ(createFake(&handle, &param), c.expected);
        EXPECT_EQ(handle, reinterpret_cast<KVX_HANDLE>(0x1234));
        EXPECT_EQ(lastError(), c.expected);
    }
}

TEST_F(EngineCreation, RefusesNullArguments) {
    KVX_HANDLE handle = nullptr;
    EXPECT_EQ(createFake(&handle, nullptr), KVXERR_INVALPARAM);
    KVX_CREATEPARAMA param = syncParam(dictionary_.path());
    EXPECT_EQ(createFake(nullptr, &param), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_createA(nullptr, &param), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_createW(&handle, nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(EngineCreation, ZeroComponentsAndWaveformTypeAreWrittenBackAsThree) {
    KVX_CREATEPARAMA param = syncParam(dictionary_.path());
    param.components = 0;
    param.waveformType = 0;
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    EXPECT_EQ(param.components, 3u);
    EXPECT_EQ(param.waveformType, 3);
    EXPECT_EQ(fakeState().liveLinguistic.load(), 1);
    EXPECT_EQ(fakeState().liveWaveform.load(), 1);
    int32_t userData = 0;
    EXPECT_EQ(KVX_getInstance(handle, &userData), 0u);
    EXPECT_EQ(userData, 77);
    EXPECT_EQ(KVX_getInstance(handle, nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_delete(handle), 0u);
}

TEST_F(EngineCreation, EitherComponentAloneIsEnough) {
    for (uint32_t components : {KVXCOMP_LINGUISTIC, KVXCOMP_WAVEFORM}) {
        SCOPED_TRACE(components);
        KVX_CREATEPARAMA param = syncParam(dictionary_.path());
        param.components = components;
        KVX_HANDLE handle = nullptr;
        ASSERT_EQ(createFake(&handle, &param), 0u);
        EXPECT_EQ(fakeState().liveLinguistic.load(), components == KVXCOMP_LINGUISTIC ? 1 : 0);
        EXPECT_EQ(fakeState().liveWaveform.load(), components == KVXCOMP_WAVEFORM ? 1 : 0);
        EXPECT_EQ(KVX_delete(handle), 0u);
    }
}

TEST_F(EngineCreation, DictionaryThatDidNotOpenIsReportedInTheStatusWord) {
    fakeState().failedDictionaries = 0x4;  // the second user dictionary
    KVX_CREATEPARAMA param = syncParam(dictionary_.path());
    param.userDictionaries[0] = "user1.dic";
    param.userDictionaries[1] = "user2.dic";
    KVX_HANDLE handle = nullptr;
    EXPECT_EQ(createFake(&handle, &param), KVXERR_DICOPEN);
    EXPECT_EQ(param.dictionaryStatus, 0x4u);
    EXPECT_EQ(handle, nullptr);

    fakeState().failedDictionaries = 0;
    param.systemDictionary = "/nonexistent/system.dic";
    EXPECT_EQ(createFake(&handle, &param), KVXERR_DICOPEN);
    EXPECT_EQ(param.dictionaryStatus, 0x1u);
}

TEST_F(EngineCreation, WaveformFailureIsMappedAndClosesTheLinguisticComponent) {
    fakeState().waveformCreateResult = -10;  // the wave dictionary did not open
    KVX_CREATEPARAMA param = syncParam(dictionary_.path());
    KVX_HANDLE handle = nullptr;
    EXPECT_EQ(createFake(&handle, &param), KVXERR_WAVEDICNAME);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(EngineCreation, LinkedWaveformLibraryRefusesAHeaderWithoutVoice) {
    KVX_CREATEPARAMA param = syncParam(dictionary_.path());
    param.components = KVXCOMP_WAVEFORM;
    KVX_HANDLE handle = nullptr;
    EXPECT_EQ(KVX_createA(&handle, &param), KVXERR_WAVEDICNAME);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(EngineCreation, WideRecordIsConvertedAndStatusCopiedBack) {
    KVX_CREATEPARAMW param = {};
    param.components = KVXCOMP_ALL;
    param.systemDictionary = u"/nonexistent/\u8F9E\u66F8.dic";  // 辞書
    param.waveDictionary = u"voice.wdic";
    KVX_HANDLE handle = nullptr;
    EXPECT_EQ(KVX_createW(&handle, &param), KVXERR_DICOPEN);
    EXPECT_EQ(param.dictionaryStatus, 1u);

    // A path with no exact Shift_JIS form would name another file: refused.
    param.systemDictionary = u"/tmp/\u00A5..\u00A5system.dic";  // yen signs
    EXPECT_EQ(KVX_createW(&handle, &param), KVXERR_INVALPARAM);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(EngineCreation, DeleteRefusesNullAndVersionIsFixed) {
    EXPECT_EQ(KVX_delete(nullptr), KVXERR_INVALHANDLE);
    EXPECT_EQ(lastError(), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_getVersion(), 0x00400000u);
}

TEST_F(EngineCreation, ControlOfAnEngineWithoutWorker) {
    KVX_CREATEPARAMA param = syncParam(dictionary_.path());
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    EXPECT_EQ(KVX_pause(handle), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_restart(handle), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_stop(handle), KVXERR_INVALHANDLE);
    int resets = fakeState().linguisticResets;
    EXPECT_EQ(KVX_reset(handle), 0u);
    EXPECT_EQ(fakeState().linguisticResets.load(), resets + 1);
    KVX_TEXTBUFFERA text = {const_cast<char*>("a"), 1, KVXATTR_HEAD, KVXSRC_MEMORY | 1};
    EXPECT_EQ(KVX_addTextBufferA(handle, 1, &text), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_delete(handle), 0u);
}

}  // namespace
}  // namespace kvx::api::testing
