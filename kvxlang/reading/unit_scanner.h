// The unit scanner: cuts the text of one analysis call into analysis units.
//
// A unit ends at sentence punctuation chosen by the unit-end selection, after at most
// kMaxUnitChars characters, or at the end of the text. The scanner keeps its own copy of the
// text still to analyse and one class byte per text byte (see character_class.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvxlang/reading/unit_normalisation.h"

namespace kvxlang {

constexpr uint32_t kMaxUnitChars = 254;
constexpr uint32_t kMaxUnitBytes = 508;

// Bits of the unit-end selection: which characters end a unit.
enum UnitEndBit : uint32_t {
    kEndAfterFullStop = 1u << 0,          // "。" and the half-width full stop and comma
    kEndAfterIdeographicComma = 1u << 1,  // "、"
    kEndAfterComma = 1u << 2,             // except a thousands separator
    kEndAfterPeriod = 1u << 3,            // except a decimal point or a dot inside a name
    kEndAfterExclamation = 1u << 4,
    kEndAfterQuestion = 1u << 5,
    kEndAtBoxDrawing = 1u << 7,  // the last of a run of box-drawing characters starts a unit
};
// Used when the selection is 0.
constexpr uint32_t kDefaultUnitEnds = kEndAfterFullStop | kEndAfterIdeographicComma |
                                      kEndAfterPeriod | kEndAfterExclamation | kEndAfterQuestion;

struct UnitExtent {
    uint32_t length = 0;  // bytes, at most kMaxUnitBytes
    bool terminated = false;
};

class UnitScanner {
  public:
    // Copies the text (NUL-terminated). False when memory runs out.
    bool start(const char* text);
    // Computes classes and break marks for the whole remaining text. In analysis modes 1 and
    // 2 only the first unit is needed, so each rule stops after its first mark.
    void configure(bool tagsOn, uint32_t unitEnds, int mode);
    // The next unit at the front of the remaining text.
    UnitExtent nextUnit();
    // The unit's text normalised to full width. False when memory runs out.
    bool unitText(uint32_t length, NormalisedUnit* out) const;
    // Drops that many bytes (at most what remains) from the front.
    void advance(uint32_t length);
    // Releases the per-call copy and arrays.
    void release();

    uint32_t remaining() const { return static_cast<uint32_t>(text_.size() - front_); }
    const char* current() const { return text_.c_str() + front_; }

  private:
    size_t charWidth(size_t pos) const;
    void markRuns(uint8_t cls, uint32_t ruleBit, bool firstOnly);
    void markBoxDrawing(bool firstOnly);
    bool isThousandsSeparator(size_t runStart, size_t runEnd) const;
    bool isInnerPeriod(size_t runStart, size_t runEnd) const;
    size_t previousCharStart(size_t pos) const;

    std::string text_;
    std::vector<uint8_t> classes_;  // text_.size() + 1 entries
    size_t front_ = 0;
    bool tagsOn_ = false;
};

}  // namespace kvxlang
