// The result lists of word and lexicon searches, built from the linguistic library's hits.
#pragma once

#include <cstdint>

#include "kvxapi/kvxapi.h"
#include "kvxlang/kvxlang.h"

namespace kvx::api {

// A list of `count` hits in order, every node and string on the process heap; null when
// count is 0. Classes outside 0..16 are listed as KVX_WORDCLASS_OTHER. False when memory
// runs out (nothing is handed out then).
bool buildWordList(const Lng2SearchHit* hits, uint32_t count, KVX_WORDLISTA** list);

// Frees every node of a list and both its strings; null is accepted.
void freeWordListA(KVX_WORDLISTA* list);

}  // namespace kvx::api
