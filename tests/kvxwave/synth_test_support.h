// Helpers of the waveform library's interface tests: tiny voices written by the dictionary
// builder, Shift_JIS literals, a handle that destroys itself, and a generate loop.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kvxwave/kvxwave.h"
#include "platform/win32.h"
#include "tools/wavedic/synthetic_voice.h"
#include "tools/wavedic/test_voice.h"
#include "tools/wavedic/wavedic_writer.h"

namespace kvx::wave::testing {

// A synthetic voice written to a file in /tmp, removed with the object.
class VoiceFile {
  public:
    explicit VoiceFile(const tools::wavedic::SyntheticVoiceOptions& options = {},
                       const std::string& tag = "voice")
        : VoiceFile(tools::wavedic::makeSyntheticVoice(options), tag) {}
    // A voice with a recording of every phoneme pair (it can speak).
    explicit VoiceFile(const tools::wavedic::TestVoiceOptions& options,
                       const std::string& tag = "speaking")
        : VoiceFile(tools::wavedic::makeTestVoice(options), tag) {}
    VoiceFile(const tools::wavedic::WaveVoice& voice, const std::string& tag) {
        static int serial = 0;
        path_ = "/tmp/kvx-syt-" + std::to_string(getpid()) + "-" + tag + "-" +
                std::to_string(serial++) + ".wdic";
        std::string error;
        ok_ = tools::wavedic::writeWaveDictionary(voice, path_, &error);
        if (!ok_) std::fprintf(stderr, "voice not written: %s\n", error.c_str());
    }
    ~VoiceFile() { std::remove(path_.c_str()); }
    VoiceFile(const VoiceFile&) = delete;
    VoiceFile& operator=(const VoiceFile&) = delete;
    const char* path() const { return path_.c_str(); }
    bool ok() const { return ok_; }

  private:
    std::string path_;
    bool ok_ = false;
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

// UTF-8 text as UTF-16.
inline std::u16string utf16(const char* utf8) {
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::u16string w(static_cast<size_t>(wide), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, reinterpret_cast<LPWSTR>(&w[0]), wide);
    w.resize(static_cast<size_t>(wide) - 1);
    return w;
}

// A handle over a voice file, destroyed with the object.
class Handle {
  public:
    explicit Handle(const char* path) { status_ = SYT2_createA(&handle_, path); }
    ~Handle() {
        if (handle_ != nullptr) SYT2_destroy(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SYT2_HANDLE get() const { return handle_; }
    int32_t status() const { return status_; }

  private:
    SYT2_HANDLE handle_ = nullptr;
    int32_t status_ = 0;
};

// Calls generate with buffers of `chunk` bytes until it returns 0 (or fails, or too many
// calls pass); the bytes delivered.
inline std::vector<uint8_t> generateAll(SYT2_HANDLE handle, uint32_t chunk = 4096,
                                        int32_t* last = nullptr) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    int32_t status = SYTRET_CONTINUE;
    for (int calls = 0; status == SYTRET_CONTINUE && calls < 1000000; ++calls) {
        uint32_t written = 0;
        status = SYT2_generate(handle, buffer.data(), chunk, &written, nullptr);
        if (status < 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    if (last != nullptr) *last = status;
    return out;
}

// Little-endian 16-bit samples of PCM bytes.
inline std::vector<int16_t> pcmSamples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return samples;
}

}  // namespace kvx::wave::testing
