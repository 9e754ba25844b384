// The positions and nodes of a unit's word lattice. Both live in the unit's node pool.
#pragma once

#include <cstdint>

#include "kvxlang/dict/word_record.h"

namespace kvxlang {

struct LatticeNode;

// Position flags.
constexpr uint32_t kPosFlagSide = 0x1;        // an isolated space kept aside during the search
constexpr uint32_t kPosFlagFixedFirst = 0x2;  // first character of a digit-tag text
constexpr uint32_t kPosFlagFixedLast = 0x4;   // last character of a digit-tag text
constexpr uint32_t kPosFlagNoPause = 0x10;    // follows a no-pause tag
constexpr uint32_t kPosFlagTagWord = 0x100;   // a ruby or pronunciation tag
constexpr uint32_t kPosFlagDigitByDigit = 0x200;
constexpr uint32_t kPosFlagAsNumber = 0x400;
constexpr uint32_t kPosFlagMaleVoice = 0x800;
constexpr uint32_t kPosFlagFemaleVoice = 0x1000;
constexpr uint32_t kPosFlagSpeed = 0x2000;
constexpr uint32_t kPosFlagIntonation = 0x4000;
constexpr uint32_t kPosFlagVolume = 0x8000;
constexpr uint32_t kPosFlagVoiceQuality = 0x10000;
constexpr uint32_t kPosFlagSpeedTable = 0x20000;
constexpr uint32_t kPosFlagFixedSound = 0x40000;
constexpr uint32_t kPosFlagPitch = 0x80000;
// A position that stands for a whole tag: it holds the tag's record and nothing is looked up.
constexpr uint32_t kPosFlagsSingleTag =
    kPosFlagTagWord | kPosFlagMaleVoice | kPosFlagFemaleVoice | kPosFlagSpeed | kPosFlagIntonation |
    kPosFlagVolume | kPosFlagVoiceQuality | kPosFlagSpeedTable | kPosFlagFixedSound | kPosFlagPitch;
constexpr uint32_t kPosFlagsDigitTag = kPosFlagDigitByDigit | kPosFlagAsNumber;

struct Position {
    Position* prev = nullptr;
    Position* next = nullptr;
    LatticeNode* firstStarting = nullptr;  // candidates that begin here, in list order
    LatticeNode* lastStarting = nullptr;
    LatticeNode* firstEnding = nullptr;  // candidates that end here, in list order
    LatticeNode* lastEnding = nullptr;
    uint16_t startingCount = 0;
    uint16_t character = 0;  // Shift_JIS code; 0 for a position that stands for a tag
    uint32_t flags = 0;
    uint16_t tagValue = 0;                  // the value of a no-pause tag before this position
    const WordRecord* tagRecord = nullptr;  // the record of a tag position
    Position* nextSide = nullptr;           // the side list of isolated spaces
};

// Mark bits of a lattice node.
constexpr uint8_t kMarkFixedFirst = 0x1;
constexpr uint8_t kMarkFixedLast = 0x2;
constexpr uint8_t kMarkDemoted = 0x4;
constexpr uint8_t kMarkJoined = 0x8;

// Flag bits of a lattice node; bits from 4 up hold the position flags copied onto path nodes.
constexpr uint32_t kNodeFlagNumeralAccent = 0x1;
constexpr uint32_t kNodeFlagOnPath = 0x4;
constexpr uint32_t kNodeFlagFixedExpression = 0x8;

struct FixedExpression;

struct LatticeNode {
    const WordRecord* word = nullptr;
    // Copies of the word's fields that the connection rules read for every pair.
    uint16_t partOfSpeech = 0;
    uint8_t recordKind = 0;
    uint8_t attribute[4] = {};
    uint8_t connection[8] = {};
    uint16_t leftClass = 0;
    uint16_t rightClass = 0;
    bool hasConnection = false;
    Position* start = nullptr;
    Position* end = nullptr;
    LatticeNode* nextStarting = nullptr;
    LatticeNode* nextEnding = nullptr;
    int32_t score = 0;
    uint32_t accumulatedFrequency = 0;
    LatticeNode* best = nullptr;
    LatticeNode* pathNext = nullptr;
    uint8_t marks = 0;
    uint32_t flags = 0;
    const FixedExpression* expression = nullptr;  // the fixed expression a compound stands for
};

}  // namespace kvxlang
