// Stand-ins for the linguistic and waveform libraries, so engines can be created without
// dictionaries. They count the handles they have given out and not taken back.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "kvxapi/engine/component_libraries.h"
#include "kvxapi/engine/engine_factory.h"

namespace kvx::api::testing {

struct FakeState {
    std::atomic<int> liveLinguistic{0};
    std::atomic<int> liveWaveform{0};
    std::atomic<uint16_t> failedDictionaries{0};  // reported by the linguistic create
    std::atomic<int32_t> waveformCreateResult{0};
    std::atomic<int> linguisticResets{0};
};

inline FakeState& fakeState() {
    static FakeState state;
    return state;
}

inline int32_t fakeLinguisticCreate(LNG2_HANDLE* handle, Lng2DictionarySet* set, int32_t) {
    set->failed = fakeState().failedDictionaries.load();
    static int token;
    *handle = reinterpret_cast<LNG2_HANDLE>(&token);
    ++fakeState().liveLinguistic;
    return 0;
}
inline int32_t fakeLinguisticDestroy(LNG2_HANDLE) {
    --fakeState().liveLinguistic;
    return 0;
}
inline int32_t fakeLinguisticReset(LNG2_HANDLE) {
    ++fakeState().linguisticResets;
    return 0;
}
inline int32_t fakeWaveformCreate(SynthLibraryHandle* handle, const char*) {
    int32_t result = fakeState().waveformCreateResult.load();
    if (result != 0) return result;
    static int token;
    *handle = reinterpret_cast<SynthLibraryHandle>(&token);
    ++fakeState().liveWaveform;
    return 0;
}
inline int32_t fakeWaveformDestroy(SynthLibraryHandle) {
    --fakeState().liveWaveform;
    return 0;
}
// Every property reads as 0 and accepts any value.
inline int32_t fakeWaveformGetProperty(SynthLibraryHandle, int32_t, int32_t* value) {
    *value = 0;
    return 0;
}
inline int32_t fakeWaveformSetProperty(SynthLibraryHandle, int32_t, int32_t) {
    return 0;
}

inline const ComponentLibraries& fakeLibraries() {
    static const LinguisticLibrary linguistic = {&fakeLinguisticCreate, &fakeLinguisticDestroy,
                                                 &fakeLinguisticReset};
    static const WaveformLibrary waveform = [] {
        WaveformLibrary library = {&fakeWaveformCreate, &fakeWaveformDestroy};
        library.getProperty = &fakeWaveformGetProperty;
        library.setProperty = &fakeWaveformSetProperty;
        return library;
    }();
    static const ComponentLibraries libraries = {&linguistic, &waveform};
    return libraries;
}

// A file that exists for as long as the object lives, standing for a system dictionary.
class TemporaryFile {
  public:
    TemporaryFile() {
        char name[] = "/tmp/kvxapi_dictionaryXXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) ::close(fd);
        path_ = name;
    }
    ~TemporaryFile() { std::remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

  private:
    std::string path_;
};

// A wave dictionary header (16-bit, 16000 Hz) for the fake waveform library to open: the
// component reads the header itself before it calls the library.
class FakeVoiceFile {
  public:
    FakeVoiceFile() {
        path_ = "/tmp/kvxapi_fakevoice" + std::to_string(getpid()) + ".wdic";
        unsigned char header[256] = {0x80, 0x81, 3, 2};
        const uint32_t rate = 16000;
        for (int i = 0; i < 4; ++i) header[48 + i] = static_cast<unsigned char>(rate >> (8 * i));
        std::memcpy(header + 52, "Thu Jan  1 00:00:00 1970\n", 25);
        if (FILE* file = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(header, 1, sizeof(header), file);
            std::fclose(file);
        }
    }
    ~FakeVoiceFile() { std::remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

  private:
    std::string path_;
};

inline const char* fakeVoicePath() {
    static FakeVoiceFile file;
    return file.path();
}

// A creation record for both components over the fakes, in mode 0.
inline KVX_CREATEPARAMA syncParam(const char* systemDictionary) {
    KVX_CREATEPARAMA param = {};
    param.components = KVXCOMP_ALL;
    param.systemDictionary = systemDictionary;
    param.waveDictionary = fakeVoicePath();
    param.userData = 77;
    return param;
}

inline uint32_t createFake(KVX_HANDLE* handle, KVX_CREATEPARAMA* param) {
    return createEngine(handle, param, fakeLibraries());
}

}  // namespace kvx::api::testing
