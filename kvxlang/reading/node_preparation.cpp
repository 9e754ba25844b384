#include "kvxlang/reading/node_preparation.h"

#include <algorithm>
#include <new>

#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/phonetic_marks.h"
#include "kvxlang/reading/reading_to_morae.h"

namespace kvxlang {
namespace {

uint16_t firstCharacter(const char* text, size_t lengthInCharacters) {
    if (text == nullptr || lengthInCharacters == 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint16_t surfaceFirst(const WordNode* n) {
    return n && n->entry ? firstCharacter(n->entry->surface, n->entry->surfaceLength) : 0;
}

bool isSingleCharacter(const WordNode& n, uint16_t c) {
    return n.entry && n.entry->surfaceLength == 1 && surfaceFirst(&n) == c;
}

bool isCommandEntry(const WordNode& n) {
    return n.entry && n.entry->recordKind == kRecordCommand;
}

bool isCommaEntry(const WordNode& n) {
    const uint16_t c = surfaceFirst(&n);
    return n.partOfSpeech() == kPosComma && (c == kCharComma || c == kCharIdeographicComma);
}

bool isFullWidthSymbol(uint16_t c) {
    return (c >= 0x8141 && c <= 0x81FC) || (c >= 0x8740 && c <= 0x879C) ||
           (c >= 0xEC40 && c <= 0xEFFC);
}

void removeFromChunkList(UnitContext& unit, PhraseChunk& c) {
    if (c.prev) c.prev->next = c.next;
    if (c.next) c.next->prev = c.prev;
    if (unit.firstChunk == &c) unit.firstChunk = c.next;
    if (unit.lastChunk == &c) unit.lastChunk = c.prev;
    c.prev = c.next = nullptr;
}

void leaveChunk(UnitContext& unit, WordNode& n) {
    PhraseChunk* c = n.chunk;
    if (c == nullptr) return;
    if (c->firstWord == &n && c->lastWord == &n) {
        c->firstWord = c->lastWord = nullptr;
        removeFromChunkList(unit, *c);
    } else if (c->firstWord == &n) {
        c->firstWord = n.next;
    } else if (c->lastWord == &n) {
        c->lastWord = n.prev;
    }
    n.chunk = nullptr;
}

// The reading a node has before conversion: its own, or its entry's, cut to 32 characters
// unless it is already phonetic text.
void takeReading(WordNode& n) {
    if (n.ownReading != nullptr && n.ownReading[0] != '\0') {
        const auto* p = reinterpret_cast<const unsigned char*>(n.ownReading);
        uint16_t len = 0;
        while (len < kMaxReadingLength && p[2 * len] != 0 && p[2 * len + 1] != 0 &&
               (p[2 * len] << 8 | p[2 * len + 1]) != kCharSpace)
            ++len;
        n.reading = n.ownReading;
        n.readingLength = len;
        return;
    }
    n.reading = n.entry->reading;
    uint16_t len = n.entry->reading ? recordReadingLength(*n.entry) : 0;
    if (len > kMaxReadingLength && n.entry->recordKind != kRecordLiteral) len = kMaxReadingLength;
    n.readingLength = len;
}

// Splits the node at the first "＿" of its reading; the rest becomes a new node after it.
// Returns the new node, or null when there is nothing to split.
WordNode* splitAtSeparator(UnitContext& unit, WordNode& n) {
    const auto* p = reinterpret_cast<const unsigned char*>(n.reading);
    size_t at = n.readingLength;
    for (size_t i = 0; i < n.readingLength; ++i) {
        if ((p[2 * i] << 8 | p[2 * i + 1]) == kCharSplit) {
            at = i;
            break;
        }
    }
    if (at == n.readingLength) return nullptr;
    if (at == 0) {
        n.wordAccent = 0;
        n.accentPosition = 0;
        return nullptr;
    }
    unit.addedNodes.push_back(n);  // same entry and attributes
    WordNode& rest = unit.addedNodes.back();
    rest.reading = n.reading + 2 * (at + 1);
    rest.readingLength = static_cast<uint16_t>(n.readingLength - at - 1);
    rest.ownReading = nullptr;
    rest.nodeKind = kNodeSplitPart;
    rest.wordAccent = -1;
    rest.accentPosition = -1;
    rest.moraCodes = nullptr;
    rest.moraCount = 0;
    rest.continuesWord = true;
    rest.prev = &n;
    rest.next = n.next;
    if (n.next) n.next->prev = &rest;
    n.next = &rest;
    if (unit.lastNode == &n) unit.lastNode = &rest;
    if (n.chunk && n.chunk->lastWord == &n) n.chunk->lastWord = &rest;

    n.readingLength = static_cast<uint16_t>(at);
    n.nodeKind = kNodeSplitPart;
    n.wordAccent = 0;
    n.accentPosition = 0;
    return &rest;
}

// Drops every node after `last` (the unit holds too many); they leave their chunks too.
void cutAfter(UnitContext& unit, WordNode& last) {
    for (WordNode* n = last.next; n != nullptr;) {
        WordNode* next = n->next;
        leaveChunk(unit, *n);
        n->prev = n->next = nullptr;
        n = next;
    }
    last.next = nullptr;
    unit.lastNode = &last;
}

void countChunkMorae(UnitContext& unit) {
    uint16_t index = 0;
    unsigned morae = 0;
    for (PhraseChunk* c = unit.firstChunk; c != nullptr; c = c->next) {
        c->index = index++;
        for (WordNode* w = c->firstWord; w != nullptr; w = w->next) {
            morae += w->moraCount > 0 ? static_cast<unsigned>(w->moraCount) : 0;
            if (w == c->lastWord) break;
        }
        c->cumulativeMorae = static_cast<uint16_t>(morae > UINT16_MAX ? UINT16_MAX : morae);
    }
}

}  // namespace

uint8_t symbolKind(const WordNode& n) {
    if (n.prosodicClass == 16) return n.subclass >= 1 && n.subclass <= 6 ? n.subclass : 0;
    const uint16_t pos = n.partOfSpeech();
    const uint16_t c = surfaceFirst(&n);
    if ((pos == 13 || pos == 16) && isFullWidthSymbol(c) && c != kCharMiddleDot && c != kCharPeriod)
        return 6;
    return 0;
}

void applySymbolRules(WordNode& n, bool readSymbols) {
    WordNode* prev = n.prev;
    const bool hasReading = n.readingLength > 0;
    auto silence = [&] { n.readingLength = 0; };
    auto handOverFlags = [&] {
        if (prev == nullptr) return;  // kept; removal passes them on to the next word
        prev->takeEndsOf(n);
    };
    auto raisePrevious = [&](uint16_t s) {
        if (prev && prev->boundaryState > s) prev->boundaryState = s;
    };

    // A read symbol before a particle-like word is read as a word of its own.
    if (n.partOfSpeech() == kPosOtherSymbol && hasReading && n.next &&
        n.next->prosodicClass == 10) {
        n.prosodicClass = 1;
        n.subclass = 4;
        return;
    }

    switch (symbolKind(n)) {
        case 1:
            if (!(n.boundaryState == kStateQuestionEnd && !readSymbols))
                n.boundaryState = kStateSentenceEnd;
            if (readSymbols) {
                if (hasReading) raisePrevious(kStateCommaPause);
            } else {
                silence();
                handOverFlags();
            }
            break;
        case 2:
            n.boundaryState = kStateCommaPause;
            if (readSymbols) {
                if (hasReading) raisePrevious(kStateCommaPause);
            } else {
                silence();
                handOverFlags();
            }
            break;
        case 3:
            n.boundaryState = kStateCommaPause;
            if (!readSymbols && !(n.entry && (n.entry->entryFlags & kEntryAlwaysRead))) silence();
            if (n.readingLength > 0) raisePrevious(kStateCommaPause);
            if (!readSymbols && surfaceFirst(&n) != kCharOpenParen) handOverFlags();
            break;
        case 4:
            if (!readSymbols) {
                silence();
            } else if (hasReading) {
                n.boundaryState = kStateShortPause;
                raisePrevious(kStateShortPause);
            }
            break;
        case 5: {
            if (readSymbols && hasReading) {
                n.boundaryState = kStateShortPause;
                raisePrevious(kStateShortPause);
                break;
            }
            silence();
            WordNode* next = n.next;
            if (!prev || !next || !prev->entry || !next->entry || !n.entry) break;
            const uint16_t c = surfaceFirst(&n);
            if (n.entry->surfaceLength == 1) {
                if (c == kCharDash) break;
                if (c == kCharMiddleDot && !isFullWidthLatin(surfaceFirst(next))) break;
            }
            if (isFullWidthLatin(surfaceFirst(prev)) && isFullWidthLatin(surfaceFirst(next))) {
                if (n.entry->surfaceLength == 1 && c == kCharSpace) {
                    const WordNode* after = next->next;
                    if (next->prosodicClass == 1 && next->subclass == 5 && after &&
                        after->prosodicClass == 1 && after->subclass == 5)
                        n.boundaryState = kStateCommaPause;
                } else {
                    n.boundaryState = kStateCommaPause;
                }
            } else {
                const uint8_t k = next->prosodicClass;
                if (k <= 8 || k == 11 || k == 14 || k == 16) n.boundaryState = kStateCommaPause;
            }
            break;
        }
        case 6:
            n.boundaryState = kStateShortPause;
            raisePrevious(kStateShortPause);
            if (!readSymbols && !(n.partOfSpeech() == 13 && isSingleCharacter(n, kCharDash)))
                handOverFlags();
            break;
        default:
            break;
    }
}

void removeNode(UnitContext& unit, WordNode& n) {
    WordNode* prev = n.prev;
    WordNode* next = n.next;
    if (prev) {
        if (n.boundaryState <= prev->boundaryState) prev->boundaryState = n.boundaryState;
        prev->takeEndsOf(n);
    } else if (next) {
        next->takeEndsOf(n);
    }
    // The part after a removed first part now begins its word.
    if (next && next->continuesWord && !n.continuesWord) next->continuesWord = false;
    if (!prev && !next && isPause(n.boundaryState))
        unit.lonePunctuationState = static_cast<uint8_t>(n.boundaryState);
    // The unit's last word takes its pieces' word ends with it: the writer still owes
    // each of them a marker.
    if (!prev && !next) {
        unit.loneWordEnds = WordNode::addWordEnds(unit.loneWordEnds, n.wordEnd);
        unit.loneSentenceEnd |= n.sentenceEnd;
    }

    leaveChunk(unit, n);
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    if (unit.firstNode == &n) unit.firstNode = next;
    if (unit.lastNode == &n) unit.lastNode = prev;
    n.prev = n.next = nullptr;
}

int prepareUnitNodes(UnitContext& unit) {
    try {
        unit.noPause = false;
        unit.lonePunctuationState = 0;
        unit.loneWordEnds = 0;
        unit.loneSentenceEnd = 0;
        // The buffer is all zeros past the codes in use (readers may look one code past a
        // word's last); only the part the previous unit used needs clearing again.
        if (unit.moraCodes.size() != kMoraBufferCodes) {
            unit.moraCodes.assign(kMoraBufferCodes, 0);
        } else {
            std::fill_n(unit.moraCodes.begin(), std::min(unit.moraCodesUsed, kMoraBufferCodes),
                        uint16_t{0});
        }
        // Until the conversion below finishes, all of it counts as used.
        unit.moraCodesUsed = kMoraBufferCodes;
        MoraCodeCursor cursor;
        cursor.keepSpelling = unit.keepReadingSpelling;
        cursor.next = unit.moraCodes.data();
        cursor.end = cursor.next + unit.moraCodes.size();

        // Leading commands carry voice settings, not words.
        WordNode* lastCommand = nullptr;
        WordNode* n = unit.firstNode;
        for (; n != nullptr && isCommandEntry(*n); n = n->next) {
            n->nodeKind = kNodeCommand;
            n->moraCodes = nullptr;
            n->moraCount = 0;
            lastCommand = n;
        }
        if (n == nullptr) return LNG2RET_NOERR;

        size_t count = 0;
        for (WordNode* w = n; w != nullptr; w = w->next) {
            if (++count == kMaxUnitNodes) {
                cutAfter(unit, *w);
                break;
            }
        }

        bool commaRemovedSinceKept = false;
        WordNode* splitRest = nullptr;  // a part made by a split: it goes on from the split step
        while (n != nullptr) {
            WordNode& w = *n;
            const bool isSplitRest = &w == splitRest;
            if (!isSplitRest) {
                if (w.entry == nullptr) {
                    n = w.next;
                    removeNode(unit, w);
                    continue;
                }
                w.nodeKind = kNodeOrdinary;
                w.boundaryState = w.initialState ? uint16_t{w.initialState} : uint16_t{kStateNone};
                w.accentPosition = 0;
                w.accentMarkType = 0;
                if (w.wordAccent == kWordAccentUnset)
                    w.wordAccent = static_cast<int8_t>(w.entry->accent);
                w.accentPosition = w.wordAccent;
                takeReading(w);
                if (symbolKind(w) != 0 || w.partOfSpeech() == kPosOtherSymbol)
                    applySymbolRules(w, unit.readSymbols);
                if (w.flags & kFlagTagWord) w.nodeKind = kNodeTagWord;
                if (w.flags & kFlagFixedSound) w.nodeKind = kNodeCommand;
                if (w.flags & kFlagNoPause) unit.noPause = true;
            }
            splitRest = nullptr;
            if (w.wordAccent == -1 && w.readingLength > 0) splitRest = splitAtSeparator(unit, w);

            if (w.nodeKind != kNodeCommand && w.readingLength > 0) convertReadingToMorae(w, cursor);

            n = w.next;
            const bool keep =
                w.nodeKind == kNodeCommand || (w.readingLength > 0 && w.moraCount > 0);
            if (keep) {
                commaRemovedSinceKept = false;
            } else if (isCommaEntry(w) && commaRemovedSinceKept) {
                // A second comma in a row keeps its pause.
                w.moraCodes = nullptr;
                w.moraCount = 0;
                commaRemovedSinceKept = false;
            } else {
                if (isCommaEntry(w)) commaRemovedSinceKept = true;
                removeNode(unit, w);
            }
        }
        unit.moraCodesUsed = static_cast<size_t>(cursor.next - unit.moraCodes.data());

        // The unit always ends at least with a comma pause.
        if (unit.lastNode != nullptr && unit.lastNode != lastCommand &&
            unit.lastNode->boundaryState > kStateCommaPause)
            unit.lastNode->boundaryState = kStateCommaPause;

        countChunkMorae(unit);
        return LNG2RET_NOERR;
    } catch (const std::bad_alloc&) {
        return LNG2RET_NOMEM;
    }
}

}  // namespace kvxlang
