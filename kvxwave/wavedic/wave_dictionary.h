// A handle's open wave dictionary: its share of the mapped file, the checked layout and the
// decoding work buffer for mu-law sample codings.
#pragma once

#include <cstdint>
#include <vector>

#include "kvxwave/wavedic/segment_list.h"
#include "kvxwave/wavedic/wave_dictionary_layout.h"
#include "kvxwave/wavedic/wave_dictionary_registry.h"

namespace kvx::wave::wavedic {

class WaveDictionary {
  public:
    WaveDictionary() = default;
    ~WaveDictionary() { close(); }
    WaveDictionary(const WaveDictionary&) = delete;
    WaveDictionary& operator=(const WaveDictionary&) = delete;

    // Maps the file (or shares a mapping another handle holds) and checks it. A failed
    // header check writes its line to the standard error stream. On failure nothing is held.
    bool open(const char* path);
    // Releases the share and the work buffer; harmless when not open.
    void close();
    bool isOpen() const { return layout_.valid(); }

    const char* path() const { return path_; }
    const WaveDictionaryLayout& layout() const { return layout_; }

    uint8_t voiceFlag() const { return layout_.voiceFlag(); }
    uint8_t voiceVariant() const { return layout_.voiceVariant(); }
    uint32_t sampleRate() const { return layout_.sampleRate(); }
    // Base frequency of pitch level 1..5 in Hz (0.0 for other levels).
    double pitchLevelFrequency(int level) const;
    uint16_t deemphasisCoefficient() const { return deemphasis_; }
    uint8_t sampleCoding() const { return layout_.sampleCoding(); }

    // count 16-bit samples starting at sample `position`, decoded as the coding says (mu-law
    // codings pass through the work buffer). False, with nothing written, when the range
    // runs past the sample data.
    bool readSamples(uint32_t position, uint32_t count, int16_t* out);

    bool unitEntry(uint32_t record, uint32_t entry, uint32_t* value) const {
        return layout_.unitEntry(record, entry, value);
    }
    bool segmentList(uint32_t unitEntry, std::vector<Segment>* segments) const {
        return layout_.segmentList(unitEntry, segments);
    }

  private:
    char path_[260] = {};
    WaveDictionaryShare share_;
    WaveDictionaryLayout layout_;
    double levels_[5] = {};
    uint16_t deemphasis_ = 0;
    int16_t* work_ = nullptr;  // on the process heap
    uint32_t workSamples_ = 0;
};

}  // namespace kvx::wave::wavedic
