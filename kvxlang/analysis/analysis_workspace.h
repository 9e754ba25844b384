// What a handle keeps for the analysis of its units: the node pool, the system dictionary
// reader with its fixed expressions in the lattice's form, and the reading converter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxlang/analysis/lattice.h"
#include "kvxlang/analysis/node_pool.h"
#include "kvxlang/analysis/unit_analysis.h"
#include "kvxlang/dict/system_dictionary.h"

namespace kvxlang {

class AnalysisWorkspace {
  public:
    NodePool pool;

    // The reader over the system dictionary at `path`; null when the file is no dictionary.
    // The image is loaded on first use and kept for the handle's life.
    SystemDictionary* systemDictionary(const std::string& path);
    // Attaches a reader over an image that the caller keeps alive (tests, tools); it is used
    // whatever the handle's dictionary path.
    bool attach(const uint8_t* image, size_t size);
    SystemDictionary* attachedDictionary() { return attachedByCaller_ ? reader_.get() : nullptr; }

    // Sees each unit's best path when set.
    PathObserver* observer = nullptr;

    const std::vector<FixedExpression>& fixedExpressions() const { return fixed_; }

  private:
    void convertFixedExpressions();

    bool attachReader(const uint8_t* image, size_t size);

    bool attachedByCaller_ = false;
    std::string loadedPath_;
    bool loadFailed_ = false;
    std::vector<uint8_t> image_;
    std::unique_ptr<SystemDictionary> reader_;
    std::vector<FixedExpression> fixed_;
};

}  // namespace kvxlang
