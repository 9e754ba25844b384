#include "kvxlang/reading/unit_scanner.h"

#include <new>

#include "kvxlang/reading/character_class.h"

namespace kvxlang {

bool UnitScanner::start(const char* text) {
    try {
        text_.assign(text != nullptr ? text : "");
        classes_.assign(text_.size() + 1, kClassNone);
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    front_ = 0;
    return true;
}

void UnitScanner::release() {
    std::string().swap(text_);
    std::vector<uint8_t>().swap(classes_);
    front_ = 0;
}

size_t UnitScanner::charWidth(size_t pos) const {
    return pos + 1 < classes_.size() && classes_[pos + 1] == kClassTrailByte ? 2 : 1;
}

size_t UnitScanner::previousCharStart(size_t pos) const {
    // pos > front_; a trail byte belongs to the character one byte earlier.
    size_t prev = pos - 1;
    if ((classes_[prev] & kClassMask) == kClassTrailByte && prev > front_) --prev;
    return prev;
}

void UnitScanner::configure(bool tagsOn, uint32_t unitEnds, int mode) {
    tagsOn_ = tagsOn;  // in-text tags are kept whole once the tag reader marks them
    const size_t end = text_.size();
    classifyText(reinterpret_cast<const uint8_t*>(text_.data()) + front_, end - front_,
                 classes_.data() + front_);

    const uint32_t rules = unitEnds != 0 ? unitEnds : kDefaultUnitEnds;
    const bool firstOnly = mode == 1 || mode == 2;
    if (rules & kEndAfterFullStop) markRuns(kClassFullStop, kEndAfterFullStop, firstOnly);
    if (rules & kEndAfterIdeographicComma) {
        markRuns(kClassIdeographicComma, kEndAfterIdeographicComma, firstOnly);
    }
    if (rules & kEndAfterComma) markRuns(kClassComma, kEndAfterComma, firstOnly);
    if (rules & kEndAfterPeriod) markRuns(kClassPeriod, kEndAfterPeriod, firstOnly);
    if (rules & kEndAfterExclamation) markRuns(kClassExclamation, kEndAfterExclamation, firstOnly);
    if (rules & kEndAfterQuestion) markRuns(kClassQuestion, kEndAfterQuestion, firstOnly);
    if (rules & kEndAtBoxDrawing) markBoxDrawing(firstOnly);
}

// Marks the character after each run of `cls`, so that a run of punctuation stays with the
// unit it ends.
void UnitScanner::markRuns(uint8_t cls, uint32_t ruleBit, bool firstOnly) {
    const size_t end = text_.size();
    size_t pos = front_;
    while (pos < end) {
        if ((classes_[pos] & kClassMask) != cls) {
            pos += charWidth(pos);
            continue;
        }
        const size_t runStart = pos;
        while (pos < end && (classes_[pos] & kClassMask) == cls) pos += charWidth(pos);
        const size_t runEnd = pos;  // first byte after the run
        if (ruleBit == kEndAfterComma && isThousandsSeparator(runStart, runEnd)) continue;
        if (ruleBit == kEndAfterPeriod && isInnerPeriod(runStart, runEnd)) continue;
        classes_[runEnd] |= kBreakMark;
        if (firstOnly) return;
    }
}

// A lone comma after a digit that is followed by exactly three digits and then a non-digit.
bool UnitScanner::isThousandsSeparator(size_t runStart, size_t runEnd) const {
    if (runEnd - runStart != charWidth(runStart) || runStart == front_) return false;
    if ((classes_[previousCharStart(runStart)] & kClassMask) != kClassDigit) return false;
    size_t pos = runEnd;
    for (int digits = 0; digits < 3; ++digits) {
        if (pos >= text_.size() || (classes_[pos] & kClassMask) != kClassDigit) return false;
        pos += charWidth(pos);
    }
    return pos >= text_.size() || (classes_[pos] & kClassMask) != kClassDigit;
}

// A lone period between digits or Latin letters: a decimal point, a dot in a name or address.
bool UnitScanner::isInnerPeriod(size_t runStart, size_t runEnd) const {
    if (runEnd - runStart != charWidth(runStart) || runStart == front_) return false;
    auto isAlnum = [](uint8_t c) {
        c &= kClassMask;
        return c == kClassDigit || c == kClassLatin;
    };
    return isAlnum(classes_[previousCharStart(runStart)]) && runEnd < text_.size() &&
           isAlnum(classes_[runEnd]);
}

// A box-drawing character followed by a character of another class starts a unit itself.
void UnitScanner::markBoxDrawing(bool firstOnly) {
    const size_t end = text_.size();
    for (size_t pos = front_; pos < end;) {
        const size_t next = pos + charWidth(pos);
        if ((classes_[pos] & kClassMask) == kClassBoxDrawing && next < end &&
            (classes_[next] & kClassMask) != kClassBoxDrawing) {
            classes_[pos] |= kBreakMark;
            if (firstOnly) return;
        }
        pos = next;
    }
}

UnitExtent UnitScanner::nextUnit() {
    UnitExtent unit;
    const size_t end = text_.size();
    if (front_ >= end) {
        unit.terminated = true;
        return unit;
    }
    size_t pos = front_ + charWidth(front_);
    uint32_t chars = 1;
    while (pos < end && chars < kMaxUnitChars && !(classes_[pos] & kBreakMark)) {
        pos += charWidth(pos);
        ++chars;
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

void UnitScanner::advance(uint32_t length) {
    front_ += length < remaining() ? length : remaining();
}

}  // namespace kvxlang
