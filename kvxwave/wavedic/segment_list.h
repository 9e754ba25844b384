// Decoding of a unit's segment list: the pitch marks of its recorded samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx::wave::wavedic {

// One segment around a pitch mark. Positions and lengths are in samples.
struct Segment {
    int32_t position;  // sample position of the mark; -1 for silence
    int16_t left;      // samples before the mark
    int16_t right;     // samples after the mark
    char kind;         // 'Q' silence, 'P' pulse, 'S' unvoiced, 'W' voiced
};

// Decodes the list that starts `position` bytes into the segment lists block into `out`
// (replacing its contents). False when the list starts outside the block, a word's payload
// is cut off by the end of the block, or a length does not fit a segment's 16-bit fields;
// `out` then holds nothing.
bool decodeSegmentList(const uint8_t* block, size_t blockBytes, uint32_t position,
                       std::vector<Segment>* out);

}  // namespace kvx::wave::wavedic
