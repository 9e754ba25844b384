#include "saytext/sorello_voice/audio_output.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "platform/win32.h"

#if defined(_WIN32)
#include <mmsystem.h>
#elif defined(SORELLO_HAVE_PULSE)
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

namespace kvx::sorello {
namespace {

void putLe(std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string wavImage(const AudioFormat& format, const std::string& data) {
    std::string file = "RIFF";
    putLe(&file, static_cast<uint32_t>(4 + 8 + 18 + 8 + data.size()), 4);
    file += "WAVEfmt ";
    putLe(&file, 18, 4);
    putLe(&file, format.formatTag, 2);
    putLe(&file, format.channels, 2);
    putLe(&file, format.sampleRate, 4);
    putLe(&file, format.sampleRate * format.blockAlign, 4);
    putLe(&file, format.blockAlign, 2);
    putLe(&file, format.bitsPerSample, 2);
    putLe(&file, 0, 2);
    file += "data";
    putLe(&file, static_cast<uint32_t>(data.size()), 4);
    file += data;
    return file;
}

const char* environment(const char* name) {
    const char* value = getenv(name);
    return value == nullptr ? "" : value;
}

class NullOutput : public AudioOutput {
  public:
    bool write(const void*, size_t) override { return true; }
    bool finish() override { return true; }
};

// Collects the audio and writes the file when the speech is over.
class WavFileOutput : public AudioOutput {
  public:
    WavFileOutput(const AudioFormat& format, std::string path)
        : format_(format), path_(std::move(path)) {}
    bool write(const void* data, size_t bytes) override {
        data_.append(static_cast<const char*>(data), bytes);
        // A RIFF file cannot describe more than 4 GiB.
        return data_.size() < 0xFFFFFF00u;
    }
    bool finish() override {
        if (writeWavFile(path_, format_, data_)) return true;
        fprintf(stderr, "SorelloVoice: cannot write %s\n", path_.c_str());
        return false;
    }

  private:
    AudioFormat format_;
    std::string path_;
    std::string data_;
};

#if defined(_WIN32)
// Plays the whole utterance from memory once it is complete.
class SoundDeviceOutput : public AudioOutput {
  public:
    explicit SoundDeviceOutput(const AudioFormat& format) : format_(format) {}
    bool write(const void* data, size_t bytes) override {
        data_.append(static_cast<const char*>(data), bytes);
        return data_.size() < 0xFFFFFF00u;
    }
    bool finish() override {
        std::string image = wavImage(format_, data_);
        return PlaySoundA(image.data(), nullptr, SND_MEMORY | SND_SYNC | SND_NODEFAULT) != FALSE;
    }

  private:
    AudioFormat format_;
    std::string data_;
};
#elif defined(SORELLO_HAVE_PULSE)
class SoundDeviceOutput : public AudioOutput {
  public:
    explicit SoundDeviceOutput(pa_simple* stream) : stream_(stream) {}
    ~SoundDeviceOutput() override { pa_simple_free(stream_); }
    bool write(const void* data, size_t bytes) override {
        int error = 0;
        return pa_simple_write(stream_, data, bytes, &error) == 0;
    }
    bool finish() override {
        int error = 0;
        return pa_simple_drain(stream_, &error) == 0;
    }
    static std::unique_ptr<AudioOutput> open(const AudioFormat& format, std::string* why) {
        pa_sample_spec sampleFormat{};
        sampleFormat.format = format.formatTag == 7 ? PA_SAMPLE_ULAW : PA_SAMPLE_S16LE;
        if (format.formatTag != 1 && format.formatTag != 7) {
            *why = "the voice's sample format is not one the sound server plays";
            return nullptr;
        }
        sampleFormat.rate = format.sampleRate;
        sampleFormat.channels = static_cast<uint8_t>(format.channels);
        int error = 0;
        pa_simple* stream = pa_simple_new(nullptr, "Saytext", PA_STREAM_PLAYBACK, nullptr, "speech",
                                          &sampleFormat, nullptr, nullptr, &error);
        if (stream == nullptr) {
            *why = pa_strerror(error);
            return nullptr;
        }
        return std::make_unique<SoundDeviceOutput>(stream);
    }

  private:
    pa_simple* stream_;
};
#endif

}  // namespace

bool writeWavFile(const std::string& path, const AudioFormat& format, const std::string& data) {
    std::string image = wavImage(format, data);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, image.data(), static_cast<DWORD>(image.size()), &written, nullptr) &&
              written == image.size();
    return CloseHandle(file) && ok;
}

std::unique_ptr<AudioOutput> openAudioOutput(const AudioFormat& format) {
    const std::string choice = environment("SORELLO_AUDIO");
    std::string path = environment("SORELLO_WAV");
    if (path.empty()) path = "Saytext.wav";
    if (choice == "null") return std::make_unique<NullOutput>();
    if (choice == "wav") return std::make_unique<WavFileOutput>(format, path);
    std::string why = "no sound output is built in";
#if defined(_WIN32)
    return std::make_unique<SoundDeviceOutput>(format);
#elif defined(SORELLO_HAVE_PULSE)
    if (std::unique_ptr<AudioOutput> device = SoundDeviceOutput::open(format, &why)) return device;
#endif
    fprintf(stderr, "SorelloVoice: no sound device (%s); writing the speech to %s\n", why.c_str(),
            path.c_str());
    return std::make_unique<WavFileOutput>(format, path);
}

}  // namespace kvx::sorello
