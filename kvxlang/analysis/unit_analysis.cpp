/*
 * Runs one unit through the whole pipeline. It builds positions from the character runs and tags,
 * then a lattice over the system dictionary, fixed expressions, lexicon and user dictionaries. The
 * best path becomes a word list. That list is adjusted, optionally cut into divided text, given
 * number readings, accent attributes, phrase chunks and word attributes, and finally written as
 * phonetic symbols. Every node comes from the workspace pool, which is reset when each unit
 * starts, so nothing from a previous unit survives into the next one. User dictionary read locks
 * are held only while the lattice is built.
 */
#include "kvxlang/analysis/unit_analysis.h"

#include "kvxlang/analysis/character_runs.h"
#include "kvxlang/analysis/lattice.h"
#include "kvxlang/analysis/phrase_chunk_builder.h"
#include "kvxlang/analysis/tag_records.h"
#include "kvxlang/analysis/word_attributes.h"
#include "kvxlang/api/divided_text.h"
#include "kvxlang/api/handle.h"
#include "kvxlang/dict/user_dictionary_lookup.h"
#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/interrogative_reading.h"
#include "kvxlang/reading/number_reading.h"
#include "kvxlang/reading/phonetic_writer.h"
#include "kvxlang/reading/reading_converter.h"
#include "kvxlang/reading/text_division.h"
#include "kvxlang/reading/word_list_adjustments.h"

namespace kvxlang {
namespace {

// Candidates of a handle: its system dictionary, fixed expressions, lexicon and user
// dictionaries.
class HandleSources : public LatticeSources {
  public:
    // Holds references to the handle and the fixed-expression vector, so it must not outlive
    // either of them.
    HandleSources(Lng2Handle& handle, SystemDictionary* dictionary,
                  const std::vector<FixedExpression>& fixed, int32_t signMode)
        : handle_(handle), dictionary_(dictionary), fixed_(fixed), signMode_(signMode) {}

    bool systemWords(const uint16_t* text, size_t count, Sink sink, void* context) override {
        // Returns false when there is no dictionary, no text, or no word starting with the first
        // character; true means the candidates were offered through `sink`.
        if (dictionary_ == nullptr || count == 0 || !dictionary_->hasWords(text[0])) return false;
        dictionary_->candidatesAt(text, count, signMode_, sink, context);
        return true;
    }
    const FixedExpression* fixedExpressions(size_t* count) override {
        *count = fixed_.size();
        return fixed_.data();
    }
    int32_t lexiconWords(const char* text, Sink sink, void* context) override {
        return lookupLexiconWords(handle_, text, sink, context);
    }
    int32_t userWords(const char* text, Sink sink, void* context) override {
        // The lookup records its read locks in `userLocks_`, and they stay held until
        // releaseUserDictionaries.
        return lookupUserDictionaryWords(handle_, text, sink, context, userLocks_);
    }
    // Lets word changes of other handles and processes go on once the lattice is built.
    void releaseUserDictionaries() { userLocks_.release(); }

  private:
    Lng2Handle& handle_;
    SystemDictionary* dictionary_;
    const std::vector<FixedExpression>& fixed_;
    int32_t signMode_;
    UserDictionaryReadLocks userLocks_;
};

// The path's words as the word list of the reading stages.
int32_t makeWordList(const BestPath& path, NodePool& pool, UnitContext* unit) {
    // Appends each path node as a WordNode in text order, wiring prev and next; the first node
    // becomes unit->firstNode.
    WordNode* last = nullptr;
    for (const LatticeNode* n = path.first; n != nullptr; n = n->pathNext) {
        WordNode* w = pool.make<WordNode>();
        if (w == nullptr) return LNG2RET_NOMEM;
        w->entry = n->word;
        w->flags = n->flags;
        w->marks = n->marks;
        w->prev = last;
        if (last != nullptr) {
            last->next = w;
        } else {
            unit->firstNode = w;
        }
        last = w;
    }
    unit->lastNode = last;
    return 0;
}

}  // namespace

int32_t analyzeUnit(Lng2Handle& handle, const UnitAnalysisSettings& settings,
                    const UnitInput& input, DividedTextCollector* collector, std::string* result) {
    AnalysisWorkspace& ws = handle.analysis;
    // Resetting the pool invalidates the previous unit's path and nodes, including any path handed
    // to the observer.
    if (!ws.pool.reset()) return LNG2RET_NOMEM;
    SystemDictionary* dictionary = ws.attachedDictionary();
    // A dictionary attached to the workspace wins; otherwise the handle's loaded dictionary is
    // used through a reader.
    if (dictionary == nullptr && handle.systemDictionaryLoaded) {
        dictionary = ws.useReader(&handle.systemDictionary);
    }

    const std::string& text = input.unit->text;
    RunSettings runSettings;
    runSettings.separateMode = settings.separateMode;
    // Tags are recognised only when text commands are 1 and the sign mode is 1.
    runSettings.tagsOn = settings.textCommand == 1 && settings.signMode == 1;
    TagRecords tags(handle.nested.get(), ReadingConverter::shared());
    PositionChain chain;
    int32_t code =
        buildPositions(text.data(), text.size() / 2, runSettings, &tags, ws.pool, &chain);
    if (code != 0) return code;

    HandleSources sources(handle, dictionary, ws.fixedExpressions(), settings.signMode);
    Lattice lattice(ws.pool, libraryConnectionTables(), sources);
    LatticeSettings latticeSettings;
    latticeSettings.numericMode = settings.numericMode;
    latticeSettings.wantsDividedText = settings.wantsDividedText;
    BestPath path;
    code = lattice.analyse(chain, latticeSettings, &path);
    // The locks are released before the code is checked, so a failed lattice does not leave them
    // held.
    sources.releaseUserDictionaries();
    if (code != 0) return code;
    if (ws.observer != nullptr) ws.observer->unitPath(*input.unit, path);
    // Division needs both a collector and a non-zero division mode.
    const bool dividing = collector != nullptr && settings.divisionMode != 0;
    if (path.first == nullptr) {
        // A unit without words has no piece of its own; its text joins the piece before it.
        if (dividing) collector->trailing(input.inputText, input.inputLength);
        return 0;
    }

    UnitContext unit;
    // The unit borrows the workspace's mora buffer and hands it back however it ends.
    struct LentMoraBuffer {
        AnalysisWorkspace& ws;
        UnitContext& unit;
        LentMoraBuffer(AnalysisWorkspace& w, UnitContext& u) : ws(w), unit(u) {
            unit.moraCodes.swap(ws.moraCodes);
            unit.moraCodesUsed = ws.moraCodesUsed;
        }
        ~LentMoraBuffer() {
            ws.moraCodes.swap(unit.moraCodes);
            ws.moraCodesUsed = unit.moraCodesUsed;
        }
        LentMoraBuffer(const LentMoraBuffer&) = delete;
        LentMoraBuffer& operator=(const LentMoraBuffer&) = delete;
    } lent(ws, unit);
    // Symbols are read aloud only in sign mode 2.
    unit.readSymbols = settings.signMode == 2;
    unit.keepReadingSpelling = ws.keepReadingSpelling;
    code = makeWordList(path, ws.pool, &unit);
    if (code != 0) return code;
    code = adjustWordList(unit, ws.pool);
    // Interrogatives are read only after the list adjustments have succeeded.
    if (code == 0) code = readInterrogativesBeforeDentals(unit, ws.pool);
    if (code != 0) return code;
    // Pieces are cut on the words as the dictionary found them, before numbers are rewritten;
    // a word that goes away later hands its word ends on, so each piece keeps its marker.
    if (dividing) {
        // This runs before readNumbers, so each piece matches the words exactly as the dictionary
        // found them.
        markDivisions(unit, unit.readSymbols);
        AlignmentState alignment;
        alignment.unit = input.unit;
        alignment.input = input.inputText;
        alignment.inputLength = input.inputLength;
        alignment.unitEnds = static_cast<uint32_t>(settings.separateMode);
        const UnknownCharacters unknown{path.unknown, path.unknownCount};
        if (!emitDividedText(unit, alignment, unknown, *collector)) return LNG2RET_NOMEM;
    }
    NumberSettings numbers;
    numbers.numericMode = settings.numericMode;
    numbers.signMode = settings.signMode;
    NumeralRuns numeralRuns;
    code = readNumbers(unit, ws.pool, dictionary, numbers, &numeralRuns);
    if (code != 0) return code;
    unpackAccentAttributes(unit);
    accentNumerals(unit, numeralRuns);
    code = buildPhraseChunks(unit, ws.pool);
    // On success the builder returns the chunk count, so only LNG2RET_NOMEM is an error here.
    if (code == LNG2RET_NOMEM) return code;
    setWordAttributes(unit);
    code = writeUnitPhoneticString(unit, static_cast<unsigned>(settings.divisionMode));
    if (code != 0) return code;
    // Units accumulate, because the string is appended to rather than replaced.
    result->append(unit.result);
    return 0;
}

}  // namespace kvxlang
