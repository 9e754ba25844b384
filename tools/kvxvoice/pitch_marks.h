// Pitch marks (epochs) of voiced speech: one mark per glottal period, on the waveform's main
// peak of the period, found by following the F0 the speech was made at.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/kvxvoice/recording.h"

namespace kvx::tools::voice {

// An F0 track estimated from the samples by normalised autocorrelation (10 ms frames, 60 to
// 500 Hz; 0 where the frame is not clearly periodic).
F0Track estimateF0(const std::vector<int16_t>& samples, uint32_t sampleRate);

// +1 when the periods' main peaks point up, -1 when they point down, judged over the voiced
// stretches [begin, end) given.
int peakPolarity(const std::vector<int16_t>& samples,
                 const std::vector<std::pair<size_t, size_t>>& stretches);

// Adds the stretches' highest peaks to *up and their deepest troughs (as positive numbers) to
// *down, so that one polarity can be judged over many recordings.
void addPeakHeights(const std::vector<int16_t>& samples,
                    const std::vector<std::pair<size_t, size_t>>& stretches, double* up,
                    double* down);

// Marks for the voiced stretch [begin, end): the first on the main peak of the first period,
// each next one on the main peak near one period later (the period from the F0 track; frames
// without F0 take the nearest voiced frame's value, or fallbackHz). Marks in unvoiced frames are
// placed at exactly one period. The marks lie in [begin, end).
std::vector<uint32_t> findPitchMarks(const std::vector<int16_t>& samples, uint32_t sampleRate,
                                     size_t begin, size_t end, const F0Track& f0, double fallbackHz,
                                     int polarity);

// The mean relative difference between the marks' spacing and the periods the track gives
// over the same places (voiced frames only); 0 when nothing can be compared.
double markDeviation(const std::vector<uint32_t>& marks, uint32_t sampleRate, const F0Track& f0);

}  // namespace kvx::tools::voice
