// Groups the words of a unit's path into phrase chunks, classifies each chunk and finds the
// later chunk that each one modifies, for the phrasing and accent rules.
#pragma once

#include "kvxlang/analysis/connection_model.h"
#include "kvxlang/analysis/node_pool.h"
#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Builds the unit's chunk list over its word list, with types, modifier kinds and targets, and
// links every word to its chunk. Returns the number of chunks (0 without words), or
// LNG2RET_NOMEM when the pool cannot hold a chunk.
int32_t buildPhraseChunks(UnitContext& unit, NodePool& pool);
int32_t buildPhraseChunks(UnitContext& unit, NodePool& pool, const ConnectionTables& tables);

// Type and modifier kind of one chunk from the connection attributes of its words.
void classifyChunk(PhraseChunk& chunk, const ConnectionTables& tables);

// Gives every word the chunk that contains it.
void linkChunkWords(UnitContext& unit);

}  // namespace kvxlang
