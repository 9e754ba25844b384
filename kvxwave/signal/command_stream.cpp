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

void CommandWriter::silence(uint16_t samples) {
    u16(command::kSilence);
    u16(samples);
}

void CommandWriter::fixedSound(uint16_t number) {
    u16(command::kFixedSound);
    u16(number);
}

}  // namespace kvx::wave::signal
