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
void freeWordListW(KVX_WORDLISTW* list);

// The UTF-16 form of a list: same order and classes, each string converted (null when empty).
// False when memory runs out (nothing is handed out then); `list` stays the caller's.
bool wideWordList(const KVX_WORDLISTA* list, KVX_WORDLISTW** wide);

}  // namespace kvx::api
