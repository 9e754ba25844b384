#include "kvxlang/reading/unit_scanner.h"

#include <algorithm>
#include <new>

#include "kvxlang/reading/character_class.h"
#include "kvxlang/reading/in_text_tag.h"

namespace kvxlang {

namespace {

// The break rules in the order they are applied; each is on when its bit is selected.
struct RuleDef {
    uint8_t cls;
    uint32_t bit;
};
constexpr RuleDef kRuleDefs[] = {
    {kClassFullStop, kEndAfterFullStop},
    {kClassIdeographicComma, kEndAfterIdeographicComma},
    {kClassComma, kEndAfterComma},
    {kClassPeriod, kEndAfterPeriod},
    {kClassExclamation, kEndAfterExclamation},
    {kClassQuestion, kEndAfterQuestion},
    {kClassBoxDrawing, kEndAtBoxDrawing},
};

// Set on every byte of a recognised tag after its first: no unit starts inside a tag.
constexpr uint8_t kInsideTag = 0x40;

// The longest a tag can be in the input: "<ﾙﾋﾞ:" and 126 text and 31 reading characters.
constexpr size_t kMaxTagBytes = 2 * (8 + 126 + 1 + 31 + 1);

bool isCommandTagCode(uint16_t code) {
    return isCommandTag(code) && code != kTagFixedSound;
}

bool isAlnumClass(uint8_t c) {
    c &= kClassMask;
    return c == kClassDigit || c == kClassLatin;
}

}  // namespace

bool UnitScanner::start(const char* text) {
    try {
        text_.assign(text != nullptr ? text : "");
        classes_.assign(text_.size() + 1, kClassNone);
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    front_ = 0;
    // Until the first configuration every byte counts as unclassified and nothing is marked.
    configuredFront_ = 0;
    computed_ = ready_ = text_.size();
    for (RuleScan& rule : rules_) rule = RuleScan{};
    for (RuleScan& rule : rules_) rule.finished = true;
    return true;
}

void UnitScanner::release() {
    std::string().swap(text_);
    std::vector<uint8_t>().swap(classes_);
    front_ = configuredFront_ = computed_ = ready_ = 0;
}

size_t UnitScanner::charWidth(size_t pos) const {
    return pos + 1 < classes_.size() && classes_[pos + 1] == kClassTrailByte ? 2 : 1;
}

size_t UnitScanner::previousCharStart(size_t pos) const {
    // pos > configuredFront_; a trail byte belongs to the character one byte earlier.
    size_t prev = pos - 1;
    if ((classes_[prev] & kClassMask) == kClassTrailByte && prev > configuredFront_) --prev;
    return prev;
}

void UnitScanner::configure(bool tagsOn, uint32_t unitEnds, int mode) {
    tagsOn_ = tagsOn;
    unitEnds_ = unitEnds;
    tagPos_ = front_;
    lastWasCommand_ = false;
    const uint32_t selected = unitEnds != 0 ? unitEnds : kDefaultUnitEnds;
    firstOnly_ = mode == 1 || mode == 2;
    configuredFront_ = computed_ = ready_ = front_;
    for (size_t i = 0; i < kRuleCount; ++i) {
        rules_[i] = RuleScan{};
        rules_[i].cls = kRuleDefs[i].cls;
        rules_[i].bit = kRuleDefs[i].bit;
        rules_[i].pos = front_;
        rules_[i].finished = (selected & kRuleDefs[i].bit) == 0;
    }
    if (front_ >= text_.size()) extendWindow(text_.size());
}

// Grows the window until the marks at `pos` are final. The window at least doubles each time,
// so one configuration costs time proportional to the text its units cover.
void UnitScanner::ensureReady(size_t pos) {
    while (pos >= ready_ && computed_ < text_.size()) {
        const size_t size = computed_ - configuredFront_;
        extendWindow(computed_ + (size > windowStep_ ? size : windowStep_));
    }
}

// Classifies whole characters from the window's end to at least `target` (or the end of the
// text), then lets every break rule run as far as the classes allow it to decide.
void UnitScanner::extendWindow(size_t target) {
    const size_t end = text_.size();
    const auto* text = reinterpret_cast<const uint8_t*>(text_.data());
    const size_t i = classifyRange(text, computed_, target, end, classes_.data());
    computed_ = i;
    classes_[i] = kClassNone;  // the terminator, or a stand-in until the next extension
    if (tagsOn_) scanTags();

    size_t ready = end;
    for (RuleScan& rule : rules_) {
        if (rule.bit == kEndAtBoxDrawing) {
            advanceBoxDrawing(rule);
        } else {
            advanceRule(rule);
        }
        if (!rule.finished && rule.pos < ready) ready = rule.pos;
    }
    ready_ = ready < computed_ ? ready : computed_;
}

// Marks the character after each run of the rule's class, so that a run of punctuation stays
// with the unit it ends. A run reaching the window's end, or whose exception needs characters
// beyond it, waits for the next extension.
void UnitScanner::advanceRule(RuleScan& rule) {
    const size_t limit = computed_;
    const bool atEnd = limit == text_.size();
    while (!rule.finished) {
        if (!rule.inRun) {
            while (rule.pos < limit && (classes_[rule.pos] & kClassMask) != rule.cls) {
                rule.pos += charWidth(rule.pos);
            }
            if (rule.pos >= limit) return;
            rule.runStart = rule.pos;
            rule.inRun = true;
        }
        while (rule.pos < limit && (classes_[rule.pos] & kClassMask) == rule.cls) {
            rule.pos += charWidth(rule.pos);
        }
        if (rule.pos >= limit && !atEnd) return;
        Decision decision = Decision::kMark;
        if (rule.bit == kEndAfterComma) decision = thousandsSeparator(rule.runStart, rule.pos);
        if (rule.bit == kEndAfterPeriod) decision = innerPeriod(rule.runStart, rule.pos);
        if (decision == Decision::kUndecided) return;
        rule.inRun = false;
        if (decision == Decision::kSkip) continue;
        if (classes_[rule.pos] & kInsideTag) continue;
        classes_[rule.pos] |= kBreakMark;
        if (firstOnly_) rule.finished = true;
    }
}

// A lone comma after a digit that is followed by exactly three digits and then a non-digit is
// a thousands separator and ends no unit.
UnitScanner::Decision UnitScanner::thousandsSeparator(size_t runStart, size_t runEnd) const {
    if (runEnd - runStart != charWidth(runStart) || runStart == configuredFront_) {
        return Decision::kMark;
    }
    if ((classes_[previousCharStart(runStart)] & kClassMask) != kClassDigit) {
        return Decision::kMark;
    }
    size_t pos = runEnd;
    for (int digits = 0; digits < 3; ++digits) {
        if (unknown(pos)) return Decision::kUndecided;
        if (pos >= text_.size() || (classes_[pos] & kClassMask) != kClassDigit) {
            return Decision::kMark;
        }
        pos += charWidth(pos);
    }
    if (unknown(pos)) return Decision::kUndecided;
    const bool separator = pos >= text_.size() || (classes_[pos] & kClassMask) != kClassDigit;
    return separator ? Decision::kSkip : Decision::kMark;
}

// A lone period between digits or Latin letters is a decimal point or a dot in a name or
// address and ends no unit.
UnitScanner::Decision UnitScanner::innerPeriod(size_t runStart, size_t runEnd) const {
    if (runEnd - runStart != charWidth(runStart) || runStart == configuredFront_) {
        return Decision::kMark;
    }
    if (!isAlnumClass(classes_[previousCharStart(runStart)]) || runEnd >= text_.size()) {
        return Decision::kMark;
    }
    if (unknown(runEnd)) return Decision::kUndecided;
    return isAlnumClass(classes_[runEnd]) ? Decision::kSkip : Decision::kMark;
}

// A box-drawing character followed by a character of another class starts a unit itself.
void UnitScanner::advanceBoxDrawing(RuleScan& rule) {
    const size_t end = text_.size();
    while (!rule.finished && rule.pos < computed_) {
        const size_t next = rule.pos + charWidth(rule.pos);
        if ((classes_[rule.pos] & kClassMask) == kClassBoxDrawing && next < end) {
            if (unknown(next)) return;
            if ((classes_[next] & kClassMask) != kClassBoxDrawing &&
                !(classes_[rule.pos] & kInsideTag)) {
                classes_[rule.pos] |= kBreakMark;
                if (firstOnly_) rule.finished = true;
            }
        }
        rule.pos = next;
    }
}

UnitExtent UnitScanner::nextUnit() {
    UnitExtent unit;
    const size_t end = text_.size();
    if (front_ >= end) {
        unit.terminated = true;
        return unit;
    }
    ensureReady(front_);
    size_t pos = front_ + charWidth(front_);
    uint32_t chars = 1;
    while (pos < end) {
        ensureReady(pos);
        if (chars >= kMaxUnitChars || (classes_[pos] & kBreakMark)) break;
        pos += charWidth(pos);
        ++chars;
    }
    // A unit cut by its length never ends inside a tag: it ends before the tag instead.
    if (pos < end && (classes_[pos] & kInsideTag)) {
        size_t tagStart = pos;
        while (tagStart > front_ && (classes_[tagStart] & kInsideTag)) --tagStart;
        if (tagStart > front_) {
            pos = tagStart;
        } else {
            // The tag fills the whole unit: it is taken whole.
            while (pos < end && (classes_[pos] & kInsideTag)) {
                ensureReady(pos + 1);
                ++pos;
            }
        }
    }
    // The end of a unit is a unit start from now on, the end of the text included; a unit
    // therefore always ends at a break mark and counts as terminated, whether more text
    // follows, a rule marked its end, it reached the size limit or it ran to the end.
    classes_[pos] |= kBreakMark;
    unit.length = static_cast<uint32_t>(pos - front_);
    unit.terminated = (classes_[pos] & kBreakMark) != 0;
    return unit;
}

bool UnitScanner::unitText(uint32_t length, NormalisedUnit* out) const {
    if (length > remaining()) length = remaining();
    try {
        normaliseUnit(current(), length, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Length in bytes of the tag that begins at `pos`, 0 when none does; *command tells whether it
// is a voice command, which starts a unit of its own.
size_t UnitScanner::tagLengthAt(size_t pos, bool* command) const {
    const auto* p = reinterpret_cast<const uint8_t*>(text_.data());
    const bool open =
        p[pos] == '<' || (p[pos] == 0x81 && pos + 1 < text_.size() && p[pos + 1] == 0x83);
    if (!open) return 0;
    const size_t window = std::min(kMaxTagBytes, text_.size() - pos);
    NormalisedUnit unit;
    try {
        normaliseUnit(text_.data() + pos, window, &unit);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    InTextTag tag;
    if (!readInTextTag(unit.text.data(), unit.text.size() / 2, 0, unitEnds_, &tag,
                       TagCheck::kScanner)) {
        return 0;
    }
    // Back to input bytes: the first byte that lies past the tag's last character.
    const uint32_t tagEnd = 2 * tag.length;
    size_t length = 0;
    while (length < window && unit.inputToText[length] < tagEnd) ++length;
    *command = isCommandTagCode(tag.code);
    return length;
}

// Finds the tags from tagPos_ up to the window's end, classifying as far as a tag reaches, and
// marks their insides; a voice command starts a unit unless a command stands right before it.
void UnitScanner::scanTags() {
    const auto* text = reinterpret_cast<const uint8_t*>(text_.data());
    const size_t end = text_.size();
    while (tagPos_ < computed_) {
        bool command = false;
        const size_t length = tagLengthAt(tagPos_, &command);
        if (length == 0) {
            lastWasCommand_ = false;
            tagPos_ += charWidth(tagPos_);
            continue;
        }
        const size_t tagEnd = tagPos_ + length;
        if (tagEnd > computed_) {
            computed_ = classifyRange(text, computed_, tagEnd, end, classes_.data());
            classes_[computed_] = kClassNone;
        }
        for (size_t i = tagPos_ + 1; i < tagEnd; ++i) {
            classes_[i] = static_cast<uint8_t>((classes_[i] & ~kBreakMark) | kInsideTag);
        }
        if (command && !lastWasCommand_) classes_[tagPos_] |= kBreakMark;
        lastWasCommand_ = command;
        tagPos_ = tagEnd;
    }
}

void UnitScanner::advance(uint32_t length) {
    front_ += length < remaining() ? length : remaining();
}

}  // namespace kvxlang
