// Character classes, the run state machine and the positions of a unit's lattice.
//
// Each character of a normalised unit gets a class; a state machine groups the classes into runs
// (hiragana, kanji, katakana, a number with its separators, a punctuation mark, a tag); the runs
// become the positions of the lattice, one per character plus one per tag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvxlang/analysis/lattice_types.h"
#include "kvxlang/analysis/node_pool.h"
#include "kvxlang/reading/in_text_tag.h"

namespace kvxlang {

// Character classes of the analysis (tags are 101..115, the tag code).
enum RunClass : uint8_t {
    kRunOther = 1,
    kRunPunctuation = 2,
    kRunPeriod = 3,
    kRunSeparatingIdeographicComma = 4,
    kRunSeparatingComma = 5,
    kRunHiragana = 6,
    kRunKanji = 7,
    kRunKatakana = 8,
    kRunLetter = 9,
    kRunSymbol = 10,
    kRunSpace = 15,
    kRunDigit = 16,
    kRunZeroOutside = 17,
    kRunDecimalPoint = 18,
    kRunNumberJoin = 19,
};

// The transition of the run state machine for (state, class): next state and whether the
// character extends the open run. False when the pair has no entry (state and run stay).
struct RunTransition {
    uint8_t next;
    bool extend;
};
bool runTransition(uint8_t state, uint8_t cls, RunTransition* out);

// What the classifier needs to know beyond the characters.
struct RunSettings {
    int32_t separateMode = 0;  // the unit-end selection
    bool tagsOn = false;       // tags recognised: text commands on and symbols not read
};

// Makes the record of a tag that passed its tests (a pronunciation, ruby or command record) in
// the pool; false reads the tag as ordinary characters. A null `maker` reads every tag as text.
class TagRecordMaker {
  public:
    virtual ~TagRecordMaker() = default;
    // Returns 0 with *out set, 1 when the tag is to be read as text, or a negative LNG2RET_ code.
    virtual int32_t make(const char* unit, size_t chars, const InTextTag& tag, NodePool& pool,
                         const WordRecord** out) = 0;
};

// The class of the character at `at` in state `state` (0 for a character the classifier
// passes over). For a tag the class is its code and *tag holds it.
uint8_t classifyCharacter(const char* unit, size_t chars, size_t at, uint8_t state,
                          const RunSettings& settings, InTextTag* tag);

// A run: characters [start, end) of the unit and its type (the state at its end, or a tag code).
struct CharacterRun {
    uint16_t start = 0;
    uint16_t end = 0;
    uint16_t type = 0;
    InTextTag tag;                       // tag runs
    const WordRecord* record = nullptr;  // tag runs that carry a record
};

// The positions of a unit: a start and an end position around the chain of the others.
struct PositionChain {
    Position* start = nullptr;
    Position* end = nullptr;
    size_t characterPositions = 0;
};

// At most this many character positions make a unit.
constexpr size_t kMaxCharacterPositions = 254;

// Segments the unit into runs and builds its positions in the pool. Returns 0 or
// LNG2RET_NOMEM (pool exhausted, or more than kMaxCharacterPositions positions), or an error of
// the tag record maker.
int32_t buildPositions(const char* unit, size_t chars, const RunSettings& settings,
                       TagRecordMaker* maker, NodePool& pool, PositionChain* out);

}  // namespace kvxlang
