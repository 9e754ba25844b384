// The interrogative 何 read ナン before a word that begins in t, d or n (何の, 何と, 何だ,
// 何で), as speakers say it, and ナニ elsewhere (何が, 何を, 何も, 何に). Both readings are
// dictionary words of the same part of speech, so the path cannot tell them apart: the word
// after decides.
#pragma once

#include <cstdint>

#include "kvxlang/analysis/node_pool.h"
#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Returns 0, or LNG2RET_NOMEM when the pool runs out (the list is then unchanged from that
// word on).
int32_t readInterrogativesBeforeDentals(UnitContext& unit, NodePool& pool);

}  // namespace kvxlang
