// What a handle keeps for the analysis of its units: the node pool, the system dictionary
// reader with its fixed expressions in the lattice's form, and the reading converter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvxlang/analysis/lattice.h"
#include "kvxlang/analysis/node_pool.h"
#include "kvxlang/analysis/unit_analysis.h"
#include "kvxlang/dict/system_dictionary.h"

namespace kvxlang {

class AnalysisWorkspace {
  public:
    NodePool pool;

    // Takes the handle's reader over its mapped system dictionary (not owned) and prepares
    // its fixed expressions for the lattice; the conversion is kept while the reader stays.
    SystemDictionary* useReader(SystemDictionary* reader);
    // Attaches a reader over an image that the caller keeps alive (tests, tools); it is used
    // whatever the handle's dictionary path.
    bool attach(const uint8_t* image, size_t size);
    SystemDictionary* attachedDictionary() { return attachedByCaller_ ? owned_.get() : nullptr; }

    // Sees each unit's best path when set.
    PathObserver* observer = nullptr;
    // When set, morae keep the spelling of the words' readings (ヴァ, グェ, small kana) instead
    // of the forms the phonetic string maps them onto: the reading command shows readings as
    // the analysis found them. Never set for a string that is spoken.
    bool keepReadingSpelling = false;

    const std::vector<FixedExpression>& fixedExpressions() const { return fixed_; }

    // The mora code buffer lent to each unit in turn, so that it is allocated and cleared once
    // rather than for every unit; `moraCodesUsed` codes at its start may be non-zero.
    std::vector<uint16_t> moraCodes;
    size_t moraCodesUsed = 0;

  private:
    void convertFixedExpressions(const SystemDictionary& reader);

    bool attachedByCaller_ = false;
    std::unique_ptr<SystemDictionary> owned_;      // a reader attached by the caller
    const SystemDictionary* converted_ = nullptr;  // whose fixed expressions fixed_ holds
    std::vector<FixedExpression> fixed_;
};

}  // namespace kvxlang
