// The duration model: lengths in milliseconds of every consonant, vowel and pause of a reading
// unit, from intrinsic tables, position corrections, per-phrase scaling toward a target mora
// length and two position curves (over the breath group and over the accent phrase).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxwave/prosody/element.h"

namespace kvx::wave::prosody {

constexpr size_t kMaxTimingEntries = 258;

// One entry: a mora's consonant part (code 0x01-0x1E, or 0xFF with length 0) or vowel part
// (vowel code), an accent phrase record (extra = mora count, value = accent position << 8 |
// mora count) or a pause (value = length in ms).
struct TimingEntry {
    uint8_t code = 0;
    uint8_t extra = 0;
    uint16_t value = 0;
};

struct TimingList {
    std::vector<TimingEntry> entries;
    std::vector<uint16_t> element;  // for each entry, the index of the element it comes from
};

// Speed in morae per second after the voice variant's correction.
double variantSpeed(double speed, uint8_t voiceVariant);

// Length in ms of a pause element of value v at speed s.
uint16_t pauseLength(uint8_t value, double speed);

// Builds the timing list of one unit's elements at `speed` (already corrected for the voice
// variant).
void buildTimingList(const std::vector<Element>& elements, double speed, TimingList* out);

}  // namespace kvx::wave::prosody
