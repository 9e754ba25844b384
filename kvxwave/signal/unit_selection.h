// Unit selection: chooses recorded phonemes of the wave dictionary that cover a reading unit,
// normalises the power of its vowels and writes the command stream that places each recorded
// segment at its target time and pitch period.
#pragma once

#include <cstdint>
#include <vector>

#include "kvxwave/prosody/duration_model.h"
#include "kvxwave/wavedic/segment_list.h"
#include "kvxwave/wavedic/wave_dictionary_layout.h"

namespace kvx::wave::signal {

enum class SelectionResult {
    kOk,
    kNoPath,   // no recording covers some phoneme: the unit cannot be spoken
    kBadUnit,  // the tables name a unit the dictionary does not hold
};

class UnitSelector {
  public:
    // Writes the unit's command stream (ended by a 0 code) into `stream`. `frequency` holds
    // the fundamental frequency in Hz of every 8 ms frame.
    SelectionResult select(const prosody::TimingList& timing,
                           const std::vector<uint16_t>& frequency, uint32_t sampleRate,
                           const wavedic::WaveDictionaryLayout& dictionary,
                           std::vector<uint8_t>* stream);

  private:
    struct PlanRecord {
        int cls = 0;
        uint32_t samples = 0;  // target duration
    };
    struct Candidate {
        uint32_t record = 0;
        uint32_t entry = 0;
        int32_t back = -1;
        int64_t score = 0;
        bool reached = false;
        uint16_t first = 0, last = 0;
    };
    // Half of one phoneme as recorded: its segments, their offsets from the half's start and
    // its length; gain in Q10.
    struct Half {
        bool present = false;
        std::vector<wavedic::Segment> segments;
        std::vector<int32_t> offsets;
        int32_t length = 0;
        uint16_t gain = 1024;
        uint32_t record = 0, entry = 0;  // the recording it comes from
    };

    void buildPlan(const prosody::TimingList& timing, uint32_t rate);
    SelectionResult findCandidates(const wavedic::WaveDictionaryLayout& d);
    bool addCandidatesOfGroup(const wavedic::WaveDictionaryLayout& d, uint32_t group, size_t j,
                              bool* bad);
    int recordedClass(const wavedic::WaveDictionaryLayout& d, uint32_t record, int64_t entry) const;
    void score(const wavedic::WaveDictionaryLayout& d);
    SelectionResult fillHalves(const wavedic::WaveDictionaryLayout& d);
    bool takeHalf(const wavedic::WaveDictionaryLayout& d, uint32_t record, uint32_t entry, int side,
                  Half* half);
    void write(const std::vector<uint16_t>& frequency, uint32_t rate, std::vector<uint8_t>* out);
    const std::vector<int>& classIndex(const wavedic::WaveDictionaryLayout& d);

    std::vector<PlanRecord> plan_;
    std::vector<Candidate> candidates_;
    std::vector<std::vector<int32_t>> byLast_;
    std::vector<Half> halves_;  // two per plan record: [2j] first half, [2j + 1] second half
    std::vector<wavedic::Segment> scratch_;
    std::vector<uint16_t> joinPeriods_;
    // For each class, one (record, entry) that holds it, packed as record << 8 | entry
    // (-1: none); built once per dictionary.
    std::vector<int> classIndex_;
    const void* indexedDictionary_ = nullptr;
};

}  // namespace kvx::wave::signal
