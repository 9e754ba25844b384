// Turns recordings with their phoneme segmentation into a wave dictionary: pitch marks and
// segment lists per phoneme, one unit index record per phrase, the phonemes' levels and the
// selection tables of phoneme pairs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/kvxvoice/recording.h"
#include "tools/wavedic/wavedic_writer.h"

namespace kvx::tools::voice {

struct VoiceOptions {
    uint32_t sampleRate = 16000;
    double level3Hz = 0;    // base frequency of pitch level 3; 0: from the recordings' F0
    uint8_t voiceFlag = 1;  // 1 female, 2 male
    std::string creationDate = "Thu Jan  1 00:00:00 1970\n";
    size_t maxGroupMembers = 24;
};

struct BuildResult {
    kvx::tools::wavedic::WaveVoice voice;
    std::string coverageReport;
    size_t missingPairs = 0;
};

// Recordings must already be at options.sampleRate. Fails, naming the recording and its
// sentence, on a recording whose timing does not match its audio or whose voiced phonemes
// carry no voicing or pitch marks that disagree with its F0 track. progress (may be empty)
// is called once per recording.
bool buildVoice(const std::vector<Recording>& recordings, const VoiceOptions& options,
                BuildResult* result, std::string* error,
                const std::function<void(size_t done, size_t total)>& progress = {});

}  // namespace kvx::tools::voice
