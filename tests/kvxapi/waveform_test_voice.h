// Helpers of the waveform component's tests: tiny voices written by the dictionary builder,
// engines over them that delete themselves, and Shift_JIS / UTF-16 literals.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kvxapi/engine/engine_factory.h"
#include "kvxapi/kvxapi.h"
#include "platform/win32.h"
#include "tools/wavedic/synthetic_voice.h"
#include "tools/wavedic/wavedic_writer.h"

namespace kvx::api::testing {

// A file in /tmp removed with the object.
class ScratchFile {
  public:
    explicit ScratchFile(const std::string& tag) {
        static int serial = 0;
        path_ = "/tmp/kvxapi-wave-" + std::to_string(getpid()) + "-" + tag + "-" +
                std::to_string(serial++);
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const char* path() const { return path_.c_str(); }

    void write(const std::vector<uint8_t>& bytes) const {
        if (FILE* file = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }

  private:
    std::string path_;
};

// A synthetic voice (pitch levels 100, 120, 140, 160 and 180 Hz) written to a file.
class VoiceFile : public ScratchFile {
  public:
    explicit VoiceFile(uint32_t sampleRate = 16000, uint8_t voiceFlag = 1) : ScratchFile("voice") {
        tools::wavedic::SyntheticVoiceOptions options;
        options.sampleRate = sampleRate;
        options.voiceFlag = voiceFlag;
        std::string error;
        ok_ = tools::wavedic::writeWaveDictionary(tools::wavedic::makeSyntheticVoice(options),
                                                  path(), &error);
        if (!ok_) std::fprintf(stderr, "voice not written: %s\n", error.c_str());
    }
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// A synchronous engine with only the waveform component, deleted with the object.
class WaveEngine {
  public:
    WaveEngine(const char* voicePath, const WAVEFORMATEX* format = nullptr) {
        KVX_CREATEPARAMA param = {};
        param.components = KVXCOMP_WAVEFORM;
        param.waveDictionary = voicePath;
        param.outputFormat = format;
        status_ = KVX_createA(&handle_, &param);
    }
    WaveEngine(const char* voicePath, const ComponentLibraries& libraries) {
        KVX_CREATEPARAMA param = {};
        param.components = KVXCOMP_WAVEFORM;
        param.waveDictionary = voicePath;
        status_ = createEngine(&handle_, &param, libraries);
    }
    ~WaveEngine() {
        if (handle_ != nullptr) KVX_delete(handle_);
    }
    WaveEngine(const WaveEngine&) = delete;
    WaveEngine& operator=(const WaveEngine&) = delete;
    KVX_HANDLE get() const { return handle_; }
    uint32_t status() const { return status_; }

  private:
    KVX_HANDLE handle_ = nullptr;
    uint32_t status_ = 0;
};

// UTF-8 text as Shift_JIS (code page 932).
inline std::string sjis(const char* utf8) {
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::vector<WCHAR> w(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), wide);
    const int bytes = WideCharToMultiByte(932, 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(932, 0, w.data(), -1, &out[0], bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes) - 1);
    return out;
}

// Runs KVX_generatePcm with buffers of `chunk` bytes until it returns 0 or fails; the bytes
// delivered, and the last result in *last.
inline std::vector<uint8_t> generateAll(KVX_HANDLE handle, uint32_t chunk, uint32_t* last) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    uint32_t result = 1;
    for (int calls = 0; result == 1 && calls < 100000; ++calls) {
        uint32_t written = 0;
        result = KVX_generatePcm(handle, buffer.data(), chunk, &written);
        if (result > 1) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    *last = result;
    return out;
}

}  // namespace kvx::api::testing
