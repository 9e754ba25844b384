// The unit scanner: cuts the text of one analysis call into analysis units.
//
// A unit ends at sentence punctuation chosen by the unit-end selection, after at most
// kMaxUnitChars characters, or at the end of the text. The scanner keeps its own copy of the
// text still to analyse and one class byte per text byte (see character_class.h).
//
// Classes and break marks are computed lazily: configure only resets the break rules, and the
// unit search extends the computed window (doubling it) when it reaches the window's end. Every
// position before the window's ready edge carries exactly the class and the marks that a
// computation over the whole remaining text would give, so the units are the same while the
// work of one configuration stays proportional to the text the units actually cover.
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
    // Bytes by which the computed window grows at least; tests use tiny steps to put window
    // edges everywhere.
    static constexpr size_t kDefaultWindowStep = 2048;
    explicit UnitScanner(size_t windowStep = kDefaultWindowStep)
        : windowStep_(windowStep != 0 ? windowStep : 1) {}

    // Copies the text (NUL-terminated). False when memory runs out.
    bool start(const char* text);
    // Starts classes and break marks afresh for the remaining text. In analysis modes 1 and 2
    // only the first unit is needed, so each rule stops after its first mark.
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
    // Where one break rule stands in the text: everything before `pos` is decided.
    struct RuleScan {
        uint8_t cls = 0;
        uint32_t bit = 0;
        size_t pos = 0;
        size_t runStart = 0;
        bool inRun = false;     // pos is inside or right after a run not yet decided
        bool finished = false;  // off, or its one mark is set in modes 1 and 2
    };
    enum class Decision { kMark, kSkip, kUndecided };

    size_t charWidth(size_t pos) const;
    void scanTags();
    size_t tagLengthAt(size_t pos, bool* command) const;
    void ensureReady(size_t pos);
    void extendWindow(size_t target);
    void advanceRule(RuleScan& rule);
    void advanceBoxDrawing(RuleScan& rule);
    Decision thousandsSeparator(size_t runStart, size_t runEnd) const;
    Decision innerPeriod(size_t runStart, size_t runEnd) const;
    size_t previousCharStart(size_t pos) const;
    // True when `pos` lies beyond the computed window but not beyond the text.
    bool unknown(size_t pos) const { return pos >= computed_ && pos < text_.size(); }

    static constexpr size_t kRuleCount = 7;
    std::string text_;
    std::vector<uint8_t> classes_;  // text_.size() + 1 entries
    size_t front_ = 0;
    bool tagsOn_ = false;
    uint32_t unitEnds_ = 0;
    size_t tagPos_ = 0;            // tags are found and protected before this position
    bool lastWasCommand_ = false;  // the item before tagPos_ is a command tag
    size_t windowStep_;
    size_t configuredFront_ = 0;  // the front when the rules were last reset
    size_t computed_ = 0;         // classes are valid before this character boundary
    size_t ready_ = 0;            // classes and marks are final before this position
    bool firstOnly_ = false;
    RuleScan rules_[kRuleCount];
};

}  // namespace kvxlang
