// A word of a unit's best path, with everything the reading, phrasing, accent and writing stages
// attach to it. Word nodes form a doubly linked list in text order.
#pragma once

#include <cstdint>

#include "kvxlang/dict/word_record.h"

namespace kvxlang {

struct PhraseChunk;

// What the writer does with a node.
enum NodeKind : uint8_t {
    kNodeOrdinary = 0,
    kNodeTagWord = 1,   // a word from a pronunciation or ruby tag
    kNodeCommand = 2,   // a voice command or a fixed sound
    kNodeSplitPart = 5  // one part of a word whose reading was split at "＿"
};

// Boundary state after a word; a smaller number is a stronger boundary.
enum BoundaryState : uint16_t {
    kStateQuestionEnd = 1,
    kStateSentenceEnd = 2,
    kStateCommaPause = 3,
    kStateShortPause = 4,
    kStateMajorPhraseBoundary = 5,
    kStatePhraseBoundary = 6,
    kStateMinorPhraseBoundary = 7,
    kStateNone = 10
};

inline bool isBoundary(uint16_t state) {
    return state >= 1 && state <= 7;
}
inline bool isPause(uint16_t state) {
    return state >= 1 && state <= 4;
}

// Tag flags copied from the unit's positions.
constexpr uint32_t kFlagNoPause = 0x10;
constexpr uint32_t kFlagTagWord = 0x100;
constexpr uint32_t kFlagDigitByDigit = 0x200;
constexpr uint32_t kFlagAsNumber = 0x400;
constexpr uint32_t kFlagFixedSound = 0x40000;

// A word accent that no stage has set yet (the entry's accent is then taken).
constexpr int8_t kWordAccentUnset = INT8_MIN;

// Indices of the eight accent attributes in WordNode::accentAttributes.
enum AccentAttribute { kA1 = 0, kA2, kF0, kF1, kF2, kV0, kV1, kV2 };

struct WordNode {
    const WordRecord* entry = nullptr;  // null for a node that has none
    PhraseChunk* chunk = nullptr;

    uint8_t prosodicClass = 0;  // for command nodes the command number 4..15
    uint8_t subclass = 0;       // for symbols the symbol kind; for commands the value
    uint8_t attributeA = 0;
    uint8_t initialState = 0;  // 0 none, else a boundary state 1..7
    uint8_t accentAttributes[8] = {};
    uint8_t nodeKind = kNodeOrdinary;

    uint16_t boundaryState = kStateNone;

    const uint16_t* moraCodes = nullptr;  // into the unit's mora code buffer
    int16_t moraCount = 0;
    uint16_t readingLength = 0;        // two-byte characters of reading
    const char* reading = nullptr;     // katakana reading, or literal phonetic text
    const char* ownReading = nullptr;  // NUL-terminated reading given by an earlier stage

    int8_t wordAccent = kWordAccentUnset;
    int16_t accentPosition = 0;  // on a phrase's last word: the phrase's nucleus, 0 none
    uint8_t accentMarkType = 0;  // 0, 1 or 2
    uint16_t phraseLength = 0;

    // Divided-text words that end after this node: 1 as the division marks it, more when the
    // words of removed nodes were handed on to it (each gets its own word marker).
    uint8_t wordEnd = 0;
    uint8_t sentenceEnd = 0;  // a divided-text sentence ends after this node
    uint32_t flags = 0;       // tag flags (kFlag...) and the lattice's flag bits
    uint8_t marks = 0;        // the lattice's mark bits

    // Set on every part after the first of a word split at "＿": no word marker goes before it.
    bool continuesWord = false;

    WordNode* prev = nullptr;
    WordNode* next = nullptr;

    uint16_t partOfSpeech() const { return entry ? entry->partOfSpeech : 0; }

    // Takes on the word and sentence ends of a node that goes away.
    void takeEndsOf(WordNode& gone) {
        wordEnd = addWordEnds(wordEnd, gone.wordEnd);
        sentenceEnd |= gone.sentenceEnd;
        gone.wordEnd = gone.sentenceEnd = 0;
    }
    // Word ends add up: each is a piece of divided text that needs its own marker.
    static uint8_t addWordEnds(uint8_t a, uint8_t b) {
        const unsigned sum = unsigned{a} + b;
        return static_cast<uint8_t>(sum > 255 ? 255 : sum);
    }
};

}  // namespace kvxlang
