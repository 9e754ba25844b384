// The command stream that unit selection writes and waveform assembly reads: 16-bit codes with
// little-endian fields, ended by a code of 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx::wave::signal {

namespace command {
constexpr uint16_t kEnd = 0x00;
constexpr uint16_t kSilenceOld = 0x80;  // as kSilence
constexpr uint16_t kUnvoiced = 0x81;    // segment of kind S
constexpr uint16_t kPulse = 0x82;       // segment of kind P
constexpr uint16_t kVoiced = 0x84;      // voiced segment at one period (gain 0: a marker)
constexpr uint16_t kJoin = 0x88;        // voiced segment over a list of periods
constexpr uint16_t kVolume = 0xC0;
constexpr uint16_t kVolumeOffset = 0xC1;
constexpr uint16_t kTone = 0xC2;
constexpr uint16_t kFixedSound = 0xD0;
constexpr uint16_t kSilence = 0xE0;
constexpr uint16_t kStop = 0xE1;

constexpr size_t kSegmentBytes = 14;
constexpr size_t kJoinBytes = 526;
constexpr size_t kJoinPeriods = 256;
}  // namespace command

// A segment command: where the segment lies in the sample data and where to place it.
struct SegmentCommand {
    uint16_t code = command::kVoiced;
    uint16_t gain = 1024;   // Q10
    uint32_t position = 0;  // twice the sample index of the segment's start
    uint16_t left = 0;
    uint16_t right = 0;
    // Distance in samples from the previous mark to this segment's mark: the pitch period for
    // voiced segments, the tiling step for unvoiced ones.
    uint16_t period = 0;
};

class CommandWriter {
  public:
    explicit CommandWriter(std::vector<uint8_t>* out) : out_(out) {}
    void segment(const SegmentCommand& c);
    // A voiced segment over a list of periods (at most 256), fading into the next segment.
    void join(const SegmentCommand& c, const std::vector<uint16_t>& periods);
    void marker(uint16_t period) { segment({command::kVoiced, 0, 0, 160, 160, period}); }
    void silence(uint16_t samples);
    void fixedSound(uint16_t number);
    void end() { u16(command::kEnd); }

  private:
    void u16(uint16_t v) {
        out_->push_back(static_cast<uint8_t>(v & 0xFF));
        out_->push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v & 0xFFFF));
        u16(static_cast<uint16_t>(v >> 16));
    }
    std::vector<uint8_t>* out_;
};

}  // namespace kvx::wave::signal
