// The connection model of the lattice: connection attributes and classes of part-of-speech
// codes, the connection matrix, the adjustment rules of a connection code and its cost.
#pragma once

#include <cstdint>

#include "kvxlang/analysis/lattice_types.h"
#include "kvxlang/dict/linguistic_tables.h"

namespace kvxlang {

// The tables the model reads. The library's own tables are the default; tests give their own.
struct ConnectionTables {
    const PartOfSpeechEntry* partsOfSpeech = nullptr;  // kMaxPartOfSpeech + 1 entries
    const uint8_t (*matrix)[kRightClassCount][kMatrixColumns] = nullptr;  // kMatrixPlanes planes
};

// The library's tables (defined with them).
const ConnectionTables& libraryConnectionTables();

// The cost of a pair that cannot connect.
constexpr int32_t kNoConnectionCost = -100000000;

// Gives a node the connection attribute and classes of its record: from the part-of-speech
// table for codes 1..797, from the compound pattern for a code above 797 that has one. Command
// records connect like the unit's start word. False for a code that has neither.
bool setNodeConnection(const ConnectionTables& tables, LatticeNode& node);

// Copies the word fields that the connection rules read into the node.
void cacheWordFields(LatticeNode& node);

// Gives a node the connection attribute and classes of another code (same rules).
bool setNodeConnectionOf(const ConnectionTables& tables, uint16_t partOfSpeech, LatticeNode& node);

// The result of joining P before X.
struct Connection {
    bool skip = false;  // a class outside its range: the pair is not scored at all
    int32_t code = 0;   // the adjusted code
    int32_t cost = 0;
};
Connection connect(const ConnectionTables& tables, const LatticeNode& p, const LatticeNode& x);

// The cost of an adjusted connection code.
int32_t connectionCost(int32_t code);

}  // namespace kvxlang
