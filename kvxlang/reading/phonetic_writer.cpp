#include "kvxlang/reading/phonetic_writer.h"

#include <new>

#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/mora_table.h"
#include "kvxlang/reading/node_preparation.h"
#include "kvxlang/reading/phonetic_marks.h"
#include "kvxlang/reading/phrase_accent.h"
#include "kvxlang/reading/phrasing.h"

namespace kvxlang {
namespace {

bool isFixedSound(const WordNode& n) {
    return n.nodeKind == kNodeCommand && n.entry && n.entry->recordKind == kRecordCommand &&
           n.entry->commandCode == kCommandFixedSound;
}

bool isLeadingCommand(const WordNode& n) {
    return n.nodeKind == kNodeCommand && n.entry && n.entry->recordKind == kRecordCommand;
}

void appendNumber(std::string& s, unsigned value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>(value % 10);
        value /= 10;
    } while (value != 0 && count < 10);
    while (count > 0) s += fullWidthDigit(static_cast<unsigned>(digits[--count]));
}

void appendMoraForm(std::string& s, uint16_t code) {
    if (code >= kMoraCount) return;
    for (uint16_t c : kMoraTable[code].kana) {
        if (c == 0) break;
        s += static_cast<char>(c >> 8);
        s += static_cast<char>(c & 0xFF);
    }
}

bool hasVowelIOrU(uint16_t code) {
    const uint8_t v = moraVowel(code);
    return v == kVowelI || v == kVowelU;
}

// Whether a mora c with vowel i or u is devoiced before the mora n: both consonants voiceless,
// the following one a stop or fricative that lets the vowel drop.
bool devoicesBefore(uint16_t c, uint16_t n) {
    if (!hasVowelIOrU(c) || n == kMoraNone) return false;
    const uint8_t cc = moraConsonant(c);
    const uint8_t nc = moraConsonant(n);
    const bool stopOrAffricate = cc == kConsonantK || cc == kConsonantCh || cc == kConsonantTs ||
                                 cc == kConsonantH || cc == kConsonantP;
    const bool sibilant = cc == kConsonantS || cc == kConsonantSh || cc == kConsonantCh;
    if (stopOrAffricate && (nc == kConsonantK || nc == kConsonantS || nc == kConsonantSh ||
                            nc == kConsonantT || nc == kConsonantTs || nc == kConsonantP ||
                            nc == kConsonantKy || nc == kConsonantCh || nc == kConsonantPy))
        return true;
    return sibilant &&
           (nc == kConsonantK || nc == kConsonantT || nc == kConsonantCh || nc == kConsonantTs ||
            nc == kConsonantP || nc == kConsonantKy || nc == kConsonantPy);
}

bool devoicesAtSentenceEnd(uint16_t c) {
    const uint8_t cc = moraConsonant(c);
    return hasVowelIOrU(c) &&
           (cc == kConsonantK || cc == kConsonantS || cc == kConsonantSh || cc == kConsonantCh ||
            cc == kConsonantTs || cc == kConsonantH || cc == kConsonantP);
}

// Particles and other attached words: a ガ-row mora at their start is nasal, and a word before
// them may lose its last vowel.
bool nasalAtWordStart(uint8_t prosodicClass) {
    return prosodicClass == 9 || prosodicClass == 10 || prosodicClass == 12 ||
           prosodicClass == 13 || prosodicClass == 15;
}
bool devoicesIntoWord(uint8_t prosodicClass) {
    return nasalAtWordStart(prosodicClass) || prosodicClass == 14;
}

class UnitWriter {
  public:
    UnitWriter(UnitContext& unit, unsigned mode)
        : unit_(unit),
          out_(unit.result),
          wordMarks_((mode & kDivisionWordMarks) != 0),
          sentenceMarks_((mode & kDivisionSentenceMarks) != 0) {
        phrase_.reserve(512);
    }

    void write() {
        WordNode* n = unit_.firstNode;
        n = writeCommandRun(n);
        writeLonePunctuation();
        if (unit_.firstNode == nullptr) {
            // A unit whose words all went away still ends each of their pieces. Without
            // ends of theirs to go by, it ends one word and a sentence.
            const bool known = unit_.loneWordEnds > 0;
            if (wordMarks_) {
                const unsigned ends = known ? unit_.loneWordEnds : 1;
                for (unsigned k = 0; k < ends; ++k) out_ += kMarkWordEnd;
            }
            if (sentenceMarks_ && (!known || unit_.loneSentenceEnd != 0)) out_ += kMarkSentenceEnd;
        }
        for (; n != nullptr; n = n->next) writeNode(*n);
        if (!phrase_.empty()) {
            // The last word always ends a phrase; should a rule have cleared its boundary,
            // close the phrase with a pause rather than lose its text.
            out_ += phrase_;
            out_ += boundaryMark(kStateCommaPause);
        }
    }

  private:
    WordNode* writeCommandRun(WordNode* n) {
        bool wrote = false;
        for (; n != nullptr && isLeadingCommand(*n); n = n->next) {
            const char* letter = commandLetter(n->entry->commandCode);
            if (letter == nullptr) continue;
            out_ += letter;
            appendNumber(out_, n->entry->commandValue);
            wrote = true;
        }
        if (wrote) out_ += n != nullptr ? kMarkAfterCommands : kMarkCommandsOnly;
        return n;
    }

    void writeLonePunctuation() {
        const uint8_t s = unit_.lonePunctuationState;
        if (!isBoundary(s)) return;
        if ((s == kStateQuestionEnd || s == kStateSentenceEnd) && unit_.noPause)
            out_ += kMarkNoPause;
        out_ += boundaryMark(s);
    }

    void writeNode(WordNode& n) {
        const bool last = n.next == nullptr;
        if (isFixedSound(n)) {
            out_ += phrase_;
            phrase_.clear();
            out_ += kMarkFixedSound;
            appendNumber(out_, n.entry->commandValue);
            // A fixed sound inside a phrase takes no mora: the phrase's accent position still
            // counts the morae before it, so the count goes on unless the unit ends here.
            if (last && isPause(n.boundaryState)) {
                if (unit_.noPause) out_ += kMarkNoPause;
                out_ += boundaryMark(n.boundaryState);
                moraCounter_ = 0;
            }
            return;
        }

        if (holdOff_ > 0) --holdOff_;
        const WordNode* end = &n;
        while (end != nullptr && !isBoundary(end->boundaryState)) end = end->next;
        const int accentPosition = end ? end->accentPosition : 0;
        const uint8_t markType = end ? end->accentMarkType : 0;

        if (n.entry && n.entry->recordKind == kRecordLiteral) {
            if (n.reading) phrase_.append(n.reading, 2u * n.readingLength);
        } else {
            writeMorae(n, accentPosition, markType);
        }

        const bool endsPhrase = isBoundary(n.boundaryState);
        if (wordMarks_ && !endsPhrase && !last && !n.next->continuesWord)
            appendWordMarks(phrase_, n);

        if (endsPhrase) {
            holdOff_ = 0;
            out_ += phrase_;
            phrase_.clear();
            if (last) {
                if (isPause(n.boundaryState) && unit_.noPause) out_ += kMarkNoPause;
                if (wordMarks_) appendWordMarks(out_, n);
                if (sentenceMarks_ && n.sentenceEnd) out_ += kMarkSentenceEnd;
            } else if (wordMarks_ && !n.next->continuesWord) {
                appendWordMarks(out_, n);
            }
            out_ += boundaryMark(n.boundaryState);
            moraCounter_ = 0;
        }
    }

    void writeMorae(const WordNode& n, int accentPosition, uint8_t markType) {
        const int count = n.moraCodes ? n.moraCount : 0;
        const bool endsPhrase = isBoundary(n.boundaryState);
        for (int j = 0; j < count; ++j) {
            const uint16_t c = n.moraCodes[j];
            const uint16_t next = j + 1 < count ? n.moraCodes[j + 1] : kMoraNone;
            const uint16_t prev = j > 0 ? n.moraCodes[j - 1] : kMoraNone;
            const bool lastMora = j + 1 == count;
            if (holdOff_ > 0) --holdOff_;
            ++moraCounter_;
            appendMoraForm(phrase_, c);

            const uint8_t cc = moraConsonant(c);
            if (cc == kConsonantG || cc == kConsonantGy) {
                if ((j > 0 && prev != kMoraGeminate) ||
                    (j == 0 && nasalAtWordStart(n.prosodicClass)))
                    phrase_ += kMarkNasal;
            } else if (holdOff_ == 0 && !lastMora && devoicesBefore(c, next)) {
                devoice();
            } else if (holdOff_ == 0 && lastMora && n.boundaryState == kStateSentenceEnd &&
                       accentPosition > 0 && accentPosition < moraCounter_ &&
                       devoicesAtSentenceEnd(c)) {
                devoice();
            } else if (holdOff_ == 0 && lastMora && !endsPhrase && n.next != nullptr &&
                       devoicesIntoWord(n.next->prosodicClass) && n.next->moraCodes &&
                       n.next->moraCount > 0 && devoicesBefore(c, n.next->moraCodes[0])) {
                devoice();
            }

            if (moraCounter_ == accentPosition && !(lastMora && endsPhrase))
                phrase_ += accentMark(markType);
        }
    }

    // One word marker for each divided-text word that ends after the node.
    static void appendWordMarks(std::string& s, const WordNode& n) {
        for (unsigned k = 0; k < n.wordEnd; ++k) s += kMarkWordEnd;
    }

    void devoice() {
        phrase_ += kMarkDevoiced;
        holdOff_ = 2;
    }

    UnitContext& unit_;
    std::string& out_;
    const bool wordMarks_;
    const bool sentenceMarks_;
    std::string phrase_;   // the text of the phrase being collected
    int moraCounter_ = 0;  // morae since the last boundary
    int holdOff_ = 0;      // no devoicing while above 0
};

}  // namespace

void applyBoundaryAndAccentRules(UnitContext& unit) {
    placeShortPauses(unit);
    placeChunkPauses(unit);
    placeMinorBoundaries(unit);
    adjustWordAccents(unit);
    combinePhraseAccents(unit);
    mergeShortPhrases(unit);
    markTypeOne(unit);
}

bool appendText(std::string& result, const char* text) {
    try {
        result += text;
        return true;
    } catch (const std::bad_alloc&) {
        std::string().swap(result);
        return false;
    }
}

int writePreparedUnit(UnitContext& unit, unsigned divisionMode) {
    try {
        UnitWriter(unit, divisionMode).write();
        return LNG2RET_NOERR;
    } catch (const std::bad_alloc&) {
        std::string().swap(unit.result);
        return LNG2RET_NOMEM;
    }
}

int writeUnitPhoneticString(UnitContext& unit, unsigned divisionMode) {
    if (unit.firstNode == nullptr || unit.firstChunk == nullptr) return LNG2RET_NOERR;
    const int rc = prepareUnitNodes(unit);
    if (rc != LNG2RET_NOERR) {
        std::string().swap(unit.result);
        return rc;
    }
    if (unit.firstNode != nullptr) applyBoundaryAndAccentRules(unit);
    return writePreparedUnit(unit, divisionMode);
}

}  // namespace kvxlang
