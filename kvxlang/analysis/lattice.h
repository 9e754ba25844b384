// The word lattice of one unit and its best path: candidates from the system dictionary, fixed
// expressions, the lexicon and user dictionaries at every position, gaps and isolated spaces,
// the forward pass with integer scores, and the path read back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvxlang/analysis/character_runs.h"
#include "kvxlang/analysis/connection_model.h"
#include "kvxlang/analysis/lattice_types.h"
#include "kvxlang/analysis/node_pool.h"

namespace kvxlang {

// A fixed expression: its component words and the compound record that stands for them.
struct FixedExpression {
    uint16_t firstCharacter = 0;
    const uint16_t* surface = nullptr;  // the compound surface as character codes
    size_t surfaceLength = 0;
    const WordRecord* compound = nullptr;
    const WordRecord* words = nullptr;
    size_t wordCount = 0;
};

// Where candidates come from. Records handed to a sink are copied into the pool.
class LatticeSources {
  public:
    using Sink = bool (*)(void* context, const WordRecord& record);
    virtual ~LatticeSources() = default;
    // Calls `sink` for every system dictionary word whose surface equals the start of `text`
    // (`count` characters), in block order. Returns whether any word begins with text[0].
    virtual bool systemWords(const uint16_t* text, size_t count, Sink sink, void* context) = 0;
    // The fixed expressions ordered by first character.
    virtual const FixedExpression* fixedExpressions(size_t* count) = 0;
    // Lexicon and user dictionary words whose surface begins `text` (Shift_JIS, NUL-terminated).
    // Return 0 or a negative LNG2RET_ code.
    virtual int32_t lexiconWords(const char* text, Sink sink, void* context) = 0;
    virtual int32_t userWords(const char* text, Sink sink, void* context) = 0;
};

struct LatticeSettings {
    int32_t numericMode = 1;
    bool wantsDividedText = false;
};

// Gap cost per skipped position and the other score terms.
constexpr int32_t kSkippedPositionCost = 1027199;
constexpr int32_t kKindOnePenalty = -1000000;
constexpr int32_t kUserWordBonus = 70;

// At most this many characters are noted as unknown in a unit.
constexpr size_t kMaxUnknownCharacters = 254;

struct BestPath {
    // The words between the start and end words, in text order, linked by pathNext; null when
    // the unit yields nothing.
    LatticeNode* first = nullptr;
    // Characters that no system dictionary word covers.
    uint16_t unknown[kMaxUnknownCharacters] = {};
    size_t unknownCount = 0;
    // Scores of the whole path (the end word).
    int32_t score = 0;
};

class Lattice {
  public:
    Lattice(NodePool& pool, const ConnectionTables& tables, LatticeSources& sources)
        : pool_(pool), tables_(tables), sources_(sources) {}

    // Builds the lattice over the positions and finds the best path. Returns 0 (an empty path
    // when nothing could be read), LNG2RET_NOMEM when the pool ran out, or LNG2RET_UNKNOWN for a
    // word whose part of speech has no connection.
    int32_t analyse(PositionChain& chain, const LatticeSettings& settings, BestPath* out);

    // Adds a candidate that begins at `start` and covers `length` positions of the chain; the
    // record is copied into the pool. Null with *code set when it cannot be made.
    LatticeNode* addCandidate(const WordRecord& record, Position* start, size_t length,
                              int32_t* code);

  private:
    int32_t prepare(PositionChain& chain, const LatticeSettings& settings);
    int32_t collectCandidates(PositionChain& chain, const LatticeSettings& settings, BestPath* out);
    int32_t applySymbolReadings(PositionChain& chain);
    int32_t fillGaps(PositionChain& chain);
    void forwardPass(PositionChain& chain);
    int32_t readBack(PositionChain& chain, BestPath* out);
    LatticeNode* makeSpecial(uint16_t partOfSpeech, uint16_t character, Position* at,
                             int32_t* code);
    void link(LatticeNode* node, bool front);

    NodePool& pool_;
    const ConnectionTables& tables_;
    LatticeSources& sources_;
    LatticeNode* startWord_ = nullptr;
    LatticeNode* endWord_ = nullptr;
    Position* side_ = nullptr;  // isolated spaces taken out of the chain
};

}  // namespace kvxlang
