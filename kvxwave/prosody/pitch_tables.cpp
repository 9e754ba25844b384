/*
 * Holds the accent and phrase shape tables and turns a pitch index into a frequency in Hz. Each
 * sample rate family gets a period table, built once on the first call, that maps index k to a
 * whole number of samples P = round(rate / e^(3.8 + k/64)). The frequency is the rate divided by
 * that period, so pitches are quantised to whole sample periods of the voice's rate.
 */
#include "kvxwave/prosody/pitch_tables.h"

#include <array>
#include <cmath>

namespace kvx::wave::prosody::pitch {

// Sixteen shape classes; each has a height and three timing rows, chosen by the first consonant
// kind in the order none, voiceless, voiced.
const AccentShape kAccentShapes[kShapeClasses] = {
    {0.28, {{-80, 120, -20, 140}, {-140, 180, -20, 140}, {-120, 160, -20, 140}}},
    {0.28, {{-80, 120, -20, 140}, {-140, 180, -20, 140}, {-120, 160, -20, 140}}},
    {0.28, {{-80, 120, -10, 160}, {-140, 180, -10, 160}, {-120, 160, -10, 160}}},
    {0.28, {{-60, 120, -20, 160}, {-100, 160, -40, 200}, {-80, 140, -30, 180}}},
    {0.34, {{-60, 120, -20, 160}, {-100, 160, -40, 200}, {-80, 140, -30, 180}}},
    {0.34, {{-60, 120, -20, 160}, {-100, 160, -40, 200}, {-80, 140, -30, 180}}},
    {0.28, {{-100, 140, 0, 140}, {-140, 180, -30, 180}, {-120, 160, -20, 160}}},
    {0.30, {{-100, 140, 0, 140}, {-140, 180, -30, 180}, {-120, 160, -20, 160}}},
    {0.32, {{-100, 140, 0, 140}, {-140, 180, -30, 180}, {-120, 160, -20, 160}}},
    {0.30, {{-80, 120, -30, 180}, {-120, 180, -80, 180}, {-100, 160, -60, 180}}},
    {0.34, {{-80, 120, -30, 180}, {-120, 160, -80, 180}, {-100, 140, -60, 180}}},
    {0.25, {{-80, 120, -20, 90}, {-120, 160, -100, 120}, {-100, 140, -60, 100}}},
    {0.24, {{-100, 120, -20, 140}, {-100, 120, -20, 140}, {-100, 120, -20, 140}}},
    {0.28, {{-100, 140, -20, 140}, {-160, 200, -20, 140}, {-140, 180, -20, 140}}},
    {0.00, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {0.34, {{-80, 120, -30, 180}, {-120, 160, -80, 180}, {-100, 140, -60, 180}}},
};

const PhraseShape kPhraseShapes[5] = {
    {-200, 270, 10, 100, 0.25}, {-200, 270, 10, 100, 0.27}, {-200, 270, 10, 100, 0.30},
    {-400, 450, 10, 100, 0.35}, {-600, 650, 10, 100, 0.38},
};

namespace {

// Example at rate 8000: k = 0 gives e^3.8 ≈ 44.7 Hz and P = 179, and k = 167 gives about 607 Hz
// and P = 13. The largest period, about 247 at 11025, fits in uint16_t.
std::array<uint16_t, kPitchIndexLimit + 1> periodTable(double rate) {
    std::array<uint16_t, kPitchIndexLimit + 1> table{};
    for (int k = 0; k <= kPitchIndexLimit; ++k) {
        table[static_cast<size_t>(k)] =
            static_cast<uint16_t>(std::lround(rate / std::exp(3.8 + k / 64.0)));
    }
    return table;
}

}  // namespace

uint32_t indexFrequency(int index, uint32_t sampleRate) {
    // Both tables are built on the first call whatever rate is asked for; static local
    // initialisation runs once even with concurrent callers.
    static const auto p8 = periodTable(8000.0);
    static const auto p11 = periodTable(11025.0);
    // Out-of-range indices are clamped to 0..167, so no period is ever read past the table.
    const size_t k = static_cast<size_t>(index < 0                  ? 0
                                         : index > kPitchIndexLimit ? kPitchIndexLimit
                                                                    : index);
    // Integer division truncates, so k = 0 at 8000 gives 8000 / 179 = 44 Hz. Voices of 16000 Hz
    // share the 8000 table, and any other rate uses the 11025 one.
    if (sampleRate == 8000 || sampleRate == 16000) return 8000u / p8[k];
    return 11025u / p11[k];
}

}  // namespace kvx::wave::prosody::pitch
