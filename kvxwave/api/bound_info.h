// Boundary information gathered while a marked utterance is synthesised, until it is handed to
// the caller of generate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvxwave/kvxwave.h"

namespace kvx::wave::api {

// A copy of one node of the caller's mark list.
struct MarkNode {
    std::string text;
    uint32_t kind = 0;
};

class BoundAccumulator {
  public:
    bool ready() const { return ready_; }
    void setReady(bool ready) { ready_ = ready; }
    // Forgets everything gathered.
    void clear();

    void addWordMark(uint32_t offset, const MarkNode* node);
    void addSentenceMark(uint32_t offset) { sentenceMarks_.push_back(offset); }
    void addPhonemes(const char* jeita, const std::vector<uint32_t>& durations);

    // Moves everything gathered into `out` as process-heap arrays (which the caller frees with
    // SYT2_freeBoundInfo) and clears. False when the heap refuses; then `out` is left zeroed.
    bool handOut(BoundInfo* out);

  private:
    bool ready_ = false;
    std::vector<uint32_t> wordMarks_;
    std::vector<uint32_t> sentenceMarks_;
    std::vector<uint32_t> durations_;
    std::string phonemes_;
    std::vector<MarkNode> marks_;
};

// Releases every array, string and node of a record and zeroes it; null is ignored.
void freeBoundInfo(BoundInfo* bound);

}  // namespace kvx::wave::api
