// One recording of the voice builder's input: its samples, its phoneme segmentation and,
// when the renderer knows it, the F0 it was spoken at. Readers of the three files check every
// field and say what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::tools::voice {

struct Phone {
    std::string name;
    int cls = -1;
    int64_t start = 0;  // 100 ns units, as in HTK label files
    int64_t end = 0;
};

struct F0Track {
    double periodMs = 0;     // frame period; 0 when there is no track
    std::vector<double> hz;  // one value per frame, 0 for unvoiced frames
    bool empty() const { return hz.empty(); }
    // The value at a time in seconds (the nearest frame; 0 outside the track).
    double at(double seconds) const;
};

struct Recording {
    std::string id;
    std::string text;  // the sentence, for messages (may be empty)
    uint32_t sampleRate = 0;
    std::vector<int16_t> samples;
    std::vector<Phone> phones;
    F0Track f0;
};

// A 16-bit PCM mono WAV file image.
bool parseWav(const uint8_t* data, size_t size, uint32_t* sampleRate, std::vector<int16_t>* samples,
              std::string* error);
std::vector<uint8_t> makeWav(uint32_t sampleRate, const std::vector<int16_t>& samples);

// "start end name" lines (100 ns units); blank lines are skipped. Phonemes must follow each
// other without overlap; names outside the voice's inventory are errors.
bool parseLabels(const std::string& text, std::vector<Phone>* phones, std::string* error);
std::string formatLabels(const std::vector<Phone>& phones);

// First line "period_ms count", then count values in Hz.
bool parseF0(const std::string& text, F0Track* track, std::string* error);
std::string formatF0(const F0Track& track);

// Whole-file helpers.
bool readFile(const std::string& path, std::string* bytes);
// Writes through a temporary file renamed into place, so a reader never sees half a file.
bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* error);

// Reads ID.wav, ID.lab and, when present, ID.f0 and ID.txt from a directory.
bool loadRecording(const std::string& directory, const std::string& id, Recording* recording,
                   std::string* error);

// The recording ids of a directory (the names of its .lab files), sorted.
std::vector<std::string> listRecordings(const std::string& directory);

}  // namespace kvx::tools::voice
