// The tones and keys of the fixed sounds.
#pragma once

namespace kvx::wave::signal {

constexpr int kToneCount = 8;
constexpr int kDtmfKeyCount = 16;

// Tone frequencies in Hz: A4 and the notes of the major scale above it.
extern const double kToneFrequency[kToneCount];

// DTMF keys in the order of the fixed-sound numbers 48..63: 0..9, *, #, A, B, C, D.
struct DtmfKey {
    char key;
    double high;  // Hz
    double low;   // Hz
};
extern const DtmfKey kDtmfKeys[kDtmfKeyCount];

// The two notes of the chime (number 64) and their lengths in milliseconds.
constexpr double kChimeFirstHz = 831.0;
constexpr double kChimeFirstMs = 393.0;
constexpr double kChimeSecondHz = 659.0;
constexpr double kChimeSecondMs = 506.0;

}  // namespace kvx::wave::signal
