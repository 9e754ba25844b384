// Division of a unit's text into pieces for a host that follows the speech word by word: the
// word-end and sentence-end flags of the words, and the pieces of the caller's input text that
// end at those words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kvxlang/analysis/unit_context.h"
#include "kvxlang/reading/unit_normalisation.h"

namespace kvxlang {

// Where the pieces go. A piece's kind has bit 1 set when it ends a word and bit 0 when it ends
// a sentence. Either call may throw std::bad_alloc.
class DividedTextSink {
  public:
    virtual ~DividedTextSink() = default;
    virtual void piece(const char* text, size_t length, uint32_t kind) = 0;
    // Text that belongs to no word of its own (spaces or characters after the unit's last word,
    // or a unit without words): it joins the piece before it.
    virtual void trailing(const char* text, size_t length) = 0;
};

// Whether a word ends between w and the word after it (null: the unit's end word).
bool isWordEnd(const WordNode& w, const WordNode* next, bool readSymbols);

// Sets the two flags of every word of the unit.
void markDivisions(UnitContext& unit, bool readSymbols);

// The unit's text as the analysis saw it and as the caller gave it, with the two cursors that
// move forward as pieces are cut.
struct AlignmentState {
    const NormalisedUnit* unit = nullptr;
    const char* input = nullptr;  // the unit's input bytes
    size_t inputLength = 0;
    uint32_t unitEnds = 0;  // the unit-end selection (a no-pause tag counts before these)
    size_t textCursor = 0;
    size_t inputCursor = 0;
};

// The characters that the analysis found no dictionary word for.
struct UnknownCharacters {
    const uint16_t* codes = nullptr;
    size_t count = 0;
    bool contains(uint16_t c) const;
};

// Finds the stretch whose words' surfaces are `surfaces` (Shift_JIS) and cover `length` bytes
// of the normalised text from the text cursor. On success *piece and *pieceLength give the input
// text from the input cursor to the stretch's end and both cursors move there; false leaves
// them where they were.
bool locateInInput(AlignmentState& state, const std::string& surfaces, size_t length,
                   const UnknownCharacters& unknown, const char** piece, size_t* pieceLength);

// Cuts the unit's input into pieces at the flagged words and hands them to the sink; a flagged
// word whose stretch cannot be placed, or is empty, loses its flags, so that every word marker
// the writer puts into the phonetic string has its piece. Text after the last piece goes to the
// sink as trailing text. False when memory runs out.
bool emitDividedText(UnitContext& unit, AlignmentState& state, const UnknownCharacters& unknown,
                     DividedTextSink& sink);

}  // namespace kvxlang
