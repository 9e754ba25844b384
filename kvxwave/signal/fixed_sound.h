// Fixed sounds: beeps, square and triangle tones, DTMF keys and a chime, made without voice
// data at the dictionary's sample rate.
#pragma once

#include <cstdint>
#include <vector>

namespace kvx::wave::signal {

// Fixed-sound numbers run 0..64; a higher number is refused and ends the utterance.
constexpr int kFixedSoundCount = 65;

// The samples of fixed sound `number` (0..64) at volume 0..9: amplitude volume / 9 x 0.4 of
// full scale. Tones 0..47 last 100 ms for even numbers and 400 ms for odd ones, keys 400 ms;
// the chime plays its two notes. False for a number outside 0..64.
bool makeFixedSound(int number, int volume, uint32_t sampleRate, std::vector<int16_t>* samples);

// Sample count of a sound of `ms` milliseconds: its 16-bit byte count trunc(ms x rate x 2 /
// 1000), rounded up to even, halved.
uint32_t fixedSoundSamples(double ms, uint32_t sampleRate);

}  // namespace kvx::wave::signal
