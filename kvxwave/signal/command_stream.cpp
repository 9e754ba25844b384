#include "kvxwave/signal/command_stream.h"

namespace kvx::wave::signal {

void CommandWriter::segment(const SegmentCommand& c) {
    u16(c.code);
    u16(c.gain);
    u32(c.position);
    u16(c.left);
    u16(c.right);
    u16(c.period);
}

void CommandWriter::join(const SegmentCommand& c, const std::vector<uint16_t>& periods) {
    const size_t n =
        periods.size() < command::kJoinPeriods ? periods.size() : command::kJoinPeriods;
    u16(command::kJoin);
    u16(c.gain);
    u32(c.position);
    u16(c.left);
    u16(c.right);
    u16(static_cast<uint16_t>(n));
    for (size_t k = 0; k < command::kJoinPeriods; ++k) u16(k < n ? periods[k] : 0);
}

void CommandWriter::silence(uint16_t samples) {
    u16(command::kSilence);
    u16(samples);
}

void CommandWriter::fixedSound(uint16_t number) {
    u16(command::kFixedSound);
    u16(number);
}

}  // namespace kvx::wave::signal
