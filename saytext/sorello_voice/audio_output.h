// Where SorelloVoice's speech goes: the machine's sound output, or a WAV file.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

namespace kvx::sorello {

// The sample format of the audio handed over (the engine's own wave format).
struct AudioFormat {
    uint16_t formatTag = 1;  // 1 PCM, 7 mu-law
    uint16_t channels = 1;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 16;
    uint16_t blockAlign = 2;
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // False when the audio could not be taken; the speaker then stops.
    virtual bool write(const void* data, size_t bytes) = 0;
    // Waits until everything written has been played (or stored).
    virtual bool finish() = 0;
};

// The output chosen by SORELLO_AUDIO: "null" discards the audio, "wav" writes the file named
// by SORELLO_WAV (default "Saytext.wav"); unset, the sound device is used, and when there is
// none the WAV file is written instead, which is said on standard error.
std::unique_ptr<AudioOutput> openAudioOutput(const AudioFormat& format);

// Writes a whole WAV file (RIFF, one "fmt " and one "data" chunk, little-endian).
bool writeWavFile(const std::string& path, const AudioFormat& format, const std::string& data);

}  // namespace kvx::sorello
