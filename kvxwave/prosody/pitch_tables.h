// Tables of the pitch contour model: accent command shapes, phrase command shapes and the
// period tables that turn a pitch index into a frequency.
#pragma once

#include <cstdint>

namespace kvx::wave::prosody::pitch {

constexpr int kShapeClasses = 16;

// Times in ms at the reference speed: rise-start offset, rise length, fall-start offset, fall
// length; for the first consonant kinds none, voiceless and voiced.
struct AccentShape {
    double height;
    int16_t times[3][4];
};
extern const AccentShape kAccentShapes[kShapeClasses];

// Phrase command by the kind of boundary that opened the breath group (／, ／／, ・：, 、，,
// 。．？): onset, rise, hold, tail in ms and the height.
struct PhraseShape {
    int16_t onset, rise, hold, tail;
    double height;
};
extern const PhraseShape kPhraseShapes[5];

// How much later (ms at the reference speed) than its anchor an accent's fall is placed: the
// default voice holds the accented mora high and falls into the next mora, about 120 ms later
// than the fall offsets alone would have it (measured against the voice's source).
constexpr double kFallDelayMs = 120;

// Where the phrase rise of a breath group opened after a pause starts and peaks, in ms at the
// reference speed after the group start and after the table's own peak: the default voice
// speaks a group's first mora low and is up by its second (measured against its source).
constexpr double kPhraseRiseDelayMs = 60;
constexpr double kPhrasePeakDelayMs = 180;

constexpr int kPitchIndexLimit = 167;

// Frequency in Hz of pitch index k (0..167): 8000 / P8[k] for voices of 8000 or 16000 Hz,
// else 11025 / P11[k], with P = round(rate / e^(3.8 + k / 64)).
uint32_t indexFrequency(int index, uint32_t sampleRate);

}  // namespace kvx::wave::prosody::pitch
