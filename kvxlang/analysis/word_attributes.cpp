/*
 * Fills in the prosodic fields of each word node in two passes. unpackAccentAttributes splits the
 * nibbles of the record's attribute bytes into eight accent attributes. setWordAttributes first
 * picks a word's class, subclass, attribute byte a and initial state from its record kind, then
 * overrides them by part of speech. Characters are compared as two-byte codes read high byte first
 * from the record surface.
 */
#include "kvxlang/analysis/word_attributes.h"

#include "kvxlang/dict/prosody_tables.h"

namespace kvxlang {
namespace {

constexpr uint16_t kCharQuestion = 0x8148;         // ？
constexpr uint16_t kCharFullStop = 0x8144;         // ．
constexpr uint16_t kCharIdeographicStop = 0x8142;  // 。
constexpr uint16_t kCharIdeoComma = 0x8141;        // 、
constexpr uint16_t kCharFullComma = 0x8143;        // ，
constexpr uint16_t kCharDot = 0x8145;              // ・

// Returns 0 when there is no surface, and punctuationState maps 0 to no boundary.
uint16_t firstCharacter(const WordRecord& r) {
    if (r.surface == nullptr || r.surfaceLength == 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(r.surface);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Boundary state a punctuation character gives, 0 for any other character.
uint8_t punctuationState(uint16_t c) {
    // The results match BoundaryState: 1 question end, 2 sentence end, 3 comma pause and 4 short
    // pause.
    switch (c) {
        case kCharQuestion:
            return 1;
        case kCharFullStop:
        case kCharIdeographicStop:
            return 2;
        case kCharIdeoComma:
        case kCharFullComma:
            return 3;
        case kCharDot:
            return 4;
        default:
            return 0;
    }
}

bool isFullWidthLatinLetter(uint16_t c) {
    return (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A);
}

bool inRange(uint16_t v, uint16_t lo, uint16_t hi) {
    return v >= lo && v <= hi;
}

void setFromDictionaryKinds(WordNode& w, uint16_t nextPos) {
    const WordRecord& r = *w.entry;
    const uint16_t pos = r.partOfSpeech;
    // Bit 0 of the node flags sends the word's initial state to 7 on both return paths.
    const bool numeralFlag = (w.flags & 0x1) != 0;
    const uint8_t punct = punctuationState(firstCharacter(r));
    // Sentence ends, and commas whose first character is punctuation, become class 16 boundary
    // words. For example, a comma word "．" gets state 2, and a "、" gets state 3.
    if (pos == kPosSentenceEnd || (pos == kPosComma && punct != 0)) {
        w.prosodicClass = 16;
        w.subclass = 0;
        w.attributeA = 0;
        w.initialState = numeralFlag ? 7 : pos == kPosSentenceEnd ? 2 : punct;
        return;
    }
    // Compound or out-of-table parts of speech never index the table; their class comes from the
    // compound pattern when the record has one, and is 0 otherwise.
    if (pos == kPosCompound || pos > kMaxPartOfSpeech) {
        w.prosodicClass = (r.presence & kHasCompoundPattern) ? r.compound.prosodicClass : 0;
        w.subclass = 0;
        w.attributeA = 0;
    } else {
        const PartOfSpeechAttributes& a = kPartOfSpeechAttributes[pos];
        w.prosodicClass = a.prosodicClass;
        w.attributeA = a.attributeA;
        w.subclass = a.subclass;
        // For these six parts of speech, attributeA depends on the next word. It is 1 when the
        // next part of speech is in 147–153, 161–178 or 181–184, and keeps the table value when it
        // is in 480–484. Any other value gives 2. For example, 150 gives 1, 482 keeps the table
        // value, and a last word (next 0) gives 2.
        if (pos == 41 || pos == 42 || pos == 67 || pos == 68 || pos == 99 || pos == 100) {
            if (inRange(nextPos, 147, 153) || inRange(nextPos, 161, 178) ||
                inRange(nextPos, 181, 184))
                w.attributeA = 1;
            else if (!inRange(nextPos, 480, 484))
                w.attributeA = 2;
        } else if (pos == 127 && !inRange(nextPos, 504, 522)) {
            // Part of speech 127 is treated as a plain word unless the next one is in 504–522.
            w.prosodicClass = 1;
            w.attributeA = 0;
            w.subclass = 7;
        }
    }
    w.initialState = numeralFlag ? 7 : 0;
}

}  // namespace

void unpackAccentAttributes(UnitContext& unit) {
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (w->entry == nullptr) continue;
        const WordRecord& r = *w->entry;
        // Attributes whose record part is absent keep whatever the node already holds; nothing is
        // reset here.
        if (r.presence & kHasTwoByteAttribute) {
            // An attribute2[0] of 0x3A gives A1 3 and A2 10.
            w->accentAttributes[kA1] = static_cast<uint8_t>(r.attribute2[0] >> 4);
            w->accentAttributes[kA2] = static_cast<uint8_t>(r.attribute2[0] & 15);
            w->accentAttributes[kF0] = static_cast<uint8_t>(r.attribute2[1] >> 4);
            w->accentAttributes[kV0] = static_cast<uint8_t>(r.attribute2[1] & 15);
        }
        if (r.presence & kHasFourByteAttribute) {
            // Only the low nibble of each of the four bytes is used.
            w->accentAttributes[kF1] = static_cast<uint8_t>(r.attribute4[0] & 15);
            w->accentAttributes[kV1] = static_cast<uint8_t>(r.attribute4[1] & 15);
            w->accentAttributes[kF2] = static_cast<uint8_t>(r.attribute4[2] & 15);
            w->accentAttributes[kV2] = static_cast<uint8_t>(r.attribute4[3] & 15);
        }
    }
}

void setWordAttributes(UnitContext& unit) {
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (w->entry == nullptr) continue;
        const WordRecord& r = *w->entry;
        // The next part of speech is 0 at the end of the list or when the next node has no record.
        const uint16_t nextPos = w->next ? w->next->partOfSpeech() : 0;
        switch (r.recordKind) {
            case kRecordSingleCharacter:
                w->prosodicClass = 1;
                w->subclass = isFullWidthLatinLetter(firstCharacter(r)) ? 5 : 2;
                w->attributeA = 0;
                w->initialState = 0;
                break;
            case kRecordSystem:
            case kRecordUser:
            case kRecordFixedExpression:
            case kRecordJoined:
            case kRecordNoPause:
                setFromDictionaryKinds(*w, nextPos);
                break;
            case kRecordCharacterRun:
                w->prosodicClass = 1;
                w->subclass = 2;
                w->attributeA = 0;
                w->initialState = 0;
                break;
            case kRecordCommand:
                // Command codes of 100 or more give the class code − 100, so 105 gives 5; lower
                // codes give class 0.
                w->prosodicClass =
                    static_cast<uint8_t>(r.commandCode >= 100 ? r.commandCode - 100 : 0);
                w->subclass = static_cast<uint8_t>(r.commandValue);
                w->attributeA = 0;
                w->initialState = 0;
                break;
            default:
                w->prosodicClass = 0;
                w->subclass = 0;
                w->attributeA = 0;
                w->initialState = 0;
                break;
        }

        // The second pass applies by part of speech whatever the record kind was, so it overrides
        // the first pass.
        const uint16_t pos = r.partOfSpeech;
        if (inRange(pos, 5, 8)) w->subclass = 6;
        if (inRange(pos, 529, 532) || pos == kPosSentenceEnd || pos == kPosSpace)
            w->prosodicClass = 16;
        switch (pos) {
            case kPosSentenceEnd:
                w->subclass = 1;
                // A sentence end whose first character is "？" gets state 1; otherwise it keeps the
                // state the first pass set.
                if (firstCharacter(r) == kCharQuestion) w->initialState = 1;
                break;
            case kPosComma:
                w->subclass = 2;
                break;
            case kPosSymbolKind3:
                w->subclass = 3;
                break;
            case kPosSymbolKind4:
                w->subclass = 4;
                w->initialState = 7;
                break;
            case kPosSpace:
                w->subclass = 5;
                break;
            case kPosOtherSymbol:
                // A symbol with a reading that is followed by a part of speech in 250–313 is
                // treated as a word of class 1 and subclass 4.
                if (r.reading != nullptr && r.readingLength > 0 && inRange(nextPos, 250, 313)) {
                    w->prosodicClass = 1;
                    w->subclass = 4;
                } else {
                    w->subclass = 6;
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace kvxlang
