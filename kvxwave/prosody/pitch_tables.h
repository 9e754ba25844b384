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
// default voice holds the accented mora high and falls into the next mora, about 180 ms later
// than the fall offsets alone would have it (measured against the voice's source; the dip
// before the next phrase takes the end of the fall down in time).
constexpr double kFallDelayMs = 180;
// The same for the last accent phrase before a pause or the unit end, whose fall the voice
// makes sooner.
constexpr double kFallDelayBeforePauseMs = 60;

// How much later (ms at the reference speed) than its anchor the rise of a phrase not accented
// on its first mora is placed: the default voice rises through the second mora.
constexpr double kRiseDelayMs = 60;

// Where the phrase rise of a breath group opened after a pause starts and peaks, in ms at the
// reference speed after the group start and after the table's own peak: the default voice
// speaks a group's first mora low and is up by its second (measured against its source).
constexpr double kPhraseRiseDelayMs = 60;
constexpr double kPhrasePeakDelayMs = 180;

// Depth (log frequency, times the intonation factor) of the dip between two accent phrases of
// a breath group and before a pause within a unit, and how long after its first vowel starts
// a phrase accented on that mora is out of the dip (ms at the reference speed). The default
// voice starts every accent phrase low and rises into it, which the phrase and accent commands,
// combined by their maximum, cannot make alone.
constexpr double kDipDepth = 0.2;
constexpr double kDipRecoverAccentedMs = 40;

constexpr int kPitchIndexLimit = 167;

// Frequency in Hz of pitch index k (0..167): 8000 / P8[k] for voices of 8000 or 16000 Hz,
// else 11025 / P11[k], with P = round(rate / e^(3.8 + k / 64)).
uint32_t indexFrequency(int index, uint32_t sampleRate);

}  // namespace kvx::wave::prosody::pitch
