// Groups the words of a unit's best path into phrase chunks for the phrasing and accent rules.
#pragma once

#include "kvxlang/analysis/node_pool.h"
#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Builds the unit's chunk list over its word list. Returns 0 or LNG2RET_NOMEM.
int32_t buildPhraseChunks(UnitContext& unit, NodePool& pool);

}  // namespace kvxlang
