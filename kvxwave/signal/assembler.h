// Waveform assembly: reads one unit's command stream, fetches each segment's samples from the
// wave dictionary, scales them by volume and gain, and overlap-adds them with their pitch marks
// at the target spacing (raised-cosine windows in Q10).
#pragma once

#include <cstdint>
#include <vector>

#include "kvxwave/wavedic/wave_dictionary.h"

namespace kvx::wave::signal {

struct AssemblySettings {
    int volume = 7;              // 0..9
    bool tone = false;           // the tone filter is on: its column of the volume table
    double waveMakeRatio = 1.0;  // voiced segments are resampled to this many times their length
};

class Assembler {
  public:
    Assembler();
    // Assembles the stream into 16-bit samples (replacing `out`). False when the stream holds
    // an unknown code or names samples outside the dictionary.
    bool assemble(const std::vector<uint8_t>& stream, const AssemblySettings& settings,
                  wavedic::WaveDictionary* dictionary, std::vector<int16_t>* out);

  private:
    struct Item {
        uint16_t code = 0;
        uint16_t gain = 0;
        uint32_t position = 0;
        uint16_t left = 0, right = 0;
        uint16_t period = 0;
        uint16_t periodCount = 0;
        uint32_t periodIndex = 0;  // first of its periods in periods_ (joins)
        int8_t volume = 7;
        bool tone = false;
    };
    bool decode(const std::vector<uint8_t>& stream, const AssemblySettings& settings);
    // Fetches, resamples and scales an item's segment into `buffer`; its left and right
    // lengths after resampling.
    bool fetch(const Item& item, const AssemblySettings& settings,
               wavedic::WaveDictionary* dictionary, int32_t* buffer, int32_t* left, int32_t* right);
    void place(const int32_t* segment, int32_t left, int32_t right, int64_t mark, int32_t leftWidth,
               int32_t rightWidth, bool flatTop, int32_t weight);

    std::vector<Item> items_;
    std::vector<uint16_t> periods_;
    std::vector<int16_t> raw_;             // one segment as read
    std::vector<int16_t> stretched_;       // one segment after resampling
    std::vector<int32_t> current_, next_;  // scaled segments
    std::vector<int32_t> mix_;
};

}  // namespace kvx::wave::signal
