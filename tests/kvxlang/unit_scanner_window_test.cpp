// The unit scanner computes classes and break marks only for a window that grows as the unit
// search needs it. These tests compare its units with a scanner that classifies and marks the
// whole remaining text at every configuration, over adversarial and random texts, every
// unit-end selection and every analysis mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kvxlang/reading/character_class.h"
#include "kvxlang/reading/unit_scanner.h"

namespace {

using namespace kvxlang;

// The whole-text computation: every configuration classifies and marks all remaining text.
class WholeTextScanner {
  public:
    explicit WholeTextScanner(const std::string& text)
        : text_(text), classes_(text.size() + 1, kClassNone) {}

    void configure(uint32_t unitEnds, int mode) {
        classifyText(reinterpret_cast<const uint8_t*>(text_.c_str()) + front_,
                     text_.size() - front_, classes_.data() + front_);
        const uint32_t rules = unitEnds != 0 ? unitEnds : kDefaultUnitEnds;
        const bool firstOnly = mode == 1 || mode == 2;
        const struct {
            uint8_t cls;
            uint32_t bit;
        } kRules[] = {{kClassFullStop, kEndAfterFullStop},
                      {kClassIdeographicComma, kEndAfterIdeographicComma},
                      {kClassComma, kEndAfterComma},
                      {kClassPeriod, kEndAfterPeriod},
                      {kClassExclamation, kEndAfterExclamation},
                      {kClassQuestion, kEndAfterQuestion}};
        for (const auto& rule : kRules) {
            if (rules & rule.bit) markRuns(rule.cls, rule.bit, firstOnly);
        }
        if (rules & kEndAtBoxDrawing) markBoxDrawing(firstOnly);
    }

    UnitExtent nextUnit() {
        UnitExtent unit;
        if (front_ >= text_.size()) {
            unit.terminated = true;
            return unit;
        }
        size_t pos = front_ + width(front_);
        uint32_t chars = 1;
        while (pos < text_.size() && chars < kMaxUnitChars && !(classes_[pos] & kBreakMark)) {
            pos += width(pos);
            ++chars;
        }
        classes_[pos] |= kBreakMark;
        unit.length = static_cast<uint32_t>(pos - front_);
        unit.terminated = true;
        return unit;
    }

    void advance(uint32_t length) { front_ += std::min<size_t>(length, text_.size() - front_); }
    size_t remaining() const { return text_.size() - front_; }

  private:
    uint8_t cls(size_t pos) const { return classes_[pos] & kClassMask; }
    size_t width(size_t pos) const {
        return pos + 1 < classes_.size() && classes_[pos + 1] == kClassTrailByte ? 2 : 1;
    }
    size_t previous(size_t pos) const {
        size_t prev = pos - 1;
        if (cls(prev) == kClassTrailByte && prev > front_) --prev;
        return prev;
    }

    void markRuns(uint8_t c, uint32_t bit, bool firstOnly) {
        size_t pos = front_;
        while (pos < text_.size()) {
            if (cls(pos) != c) {
                pos += width(pos);
                continue;
            }
            const size_t runStart = pos;
            while (pos < text_.size() && cls(pos) == c) pos += width(pos);
            const bool lone = pos - runStart == width(runStart) && runStart != front_;
            if (bit == kEndAfterComma && lone && cls(previous(runStart)) == kClassDigit) {
                size_t next = pos;
                int digits = 0;
                while (digits < 3 && next < text_.size() && cls(next) == kClassDigit) {
                    next += width(next);
                    ++digits;
                }
                if (digits == 3 && (next >= text_.size() || cls(next) != kClassDigit)) continue;
            }
            auto alnum = [](uint8_t c) { return c == kClassDigit || c == kClassLatin; };
            if (bit == kEndAfterPeriod && lone && alnum(cls(previous(runStart))) &&
                pos < text_.size() && alnum(cls(pos))) {
                continue;
            }
            classes_[pos] |= kBreakMark;
            if (firstOnly) return;
        }
    }

    void markBoxDrawing(bool firstOnly) {
        for (size_t pos = front_; pos < text_.size();) {
            const size_t next = pos + width(pos);
            if (cls(pos) == kClassBoxDrawing && next < text_.size() &&
                cls(next) != kClassBoxDrawing) {
                classes_[pos] |= kBreakMark;
                if (firstOnly) return;
            }
            pos = next;
        }
    }

    std::string text_;
    std::vector<uint8_t> classes_;
    size_t front_ = 0;
};

// Characters that matter to the break rules and to character boundaries (Shift_JIS).
const char* const kPieces[] = {
    "\x81\x42",              // 。
    "\x81\x41",              // 、
    ",",        "\x81\x43",  // ，
    ".",        "\x81\x44",  // ．
    "!",        "\x81\x49",  // ！
    "?",        "\x81\x48",  // ？
    "1",        "\x82\x50",  // １
    "\x88\xEA",              // 一
    "a",        "\x82\x60",  // Ａ
    "\x84\x9F",              // ─
    "\x84\xA0",              // │
    "\xB1",                  // half-width ｱ
    "\xA1",     "\xA4",      // half-width full stop and comma
    "\x82\xA0",              // あ
    " ",        "\x81\x40",  // ideographic space
    "\x81",                  // a lead byte whose trail is the next piece
    "\xEB",     "@",
};

// Runs of random pieces; some runs are long enough to cross many windows.
std::string randomText(std::mt19937& rng, size_t targetBytes) {
    std::string text;
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    while (text.size() < targetBytes) {
        const char* p = kPieces[piece(rng)];
        size_t repeat = 1 + rng() % 4;
        if (rng() % 16 == 0) repeat = 200 + rng() % 1500;
        for (size_t i = 0; i < repeat; ++i) text += p;
    }
    if (rng() % 4 == 0) text += "\x81";  // a lead byte at the very end
    return text;
}

std::string repeat(const std::string& piece, size_t times, const std::string& tail = "") {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s + tail;
}

// Takes every unit of the text from both scanners, reconfiguring as the unit loop does in
// mode 3 (after 508 consumed bytes while more than 1,016 remained) and at random points.
void expectSameUnits(const std::string& text, uint32_t selection, int mode, size_t windowStep,
                     uint32_t seed) {
    SCOPED_TRACE("selection " + std::to_string(selection) + ", mode " + std::to_string(mode) +
                 ", step " + std::to_string(windowStep) + ", seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    WholeTextScanner reference(text);
    UnitScanner windowed(windowStep);
    ASSERT_TRUE(windowed.start(text.c_str()));
    reference.configure(selection, mode);
    windowed.configure(false, selection, mode);
    size_t lengthAtConfigure = text.size();
    size_t consumed = 0;
    size_t index = 0;
    while (reference.remaining() > 0) {
        const UnitExtent want = reference.nextUnit();
        const UnitExtent got = windowed.nextUnit();
        ASSERT_EQ(got.length, want.length) << "unit " << index;
        ASSERT_EQ(got.terminated, want.terminated) << "unit " << index;
        ASSERT_GT(want.length, 0u);
        reference.advance(want.length);
        windowed.advance(got.length);
        consumed += want.length;
        ++index;
        const bool loopRule =
            mode == 3 && lengthAtConfigure > 2 * kMaxUnitBytes && consumed >= kMaxUnitBytes;
        if (loopRule || rng() % 16 == 0) {
            reference.configure(selection, mode);
            windowed.configure(false, selection, mode);
            lengthAtConfigure = reference.remaining();
            consumed = 0;
        }
    }
    EXPECT_EQ(windowed.remaining(), 0u);
}

TEST(UnitScannerWindow, AdversarialTextsGiveTheWholeTextUnits) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case kCases[] = {
        {"long run of full stops", repeat("\x82\xA0", 300, repeat("\x81\x42", 1400, "\x82\xA0"))},
        {"digits and thousands separators", repeat("1,000", 600, ",00")},
        {"full-width separators", repeat("\x82\x50\x81\x43\x82\x4F\x82\x4F\x82\x4F", 250)},
        {"separator look-ahead at every offset", repeat("12,345,6789,", 260)},
        {"periods between letters", repeat("a.b.", 700, ".")},
        {"runs of periods", repeat("a..1.", 600)},
        {"half-width kana and stops", repeat("\xB1\xB2\xA1\xB3\xA4\xA4", 500)},
        {"box drawing", repeat("\x84\x9F\x84\x9F\x84\xA0"
                               "a",
                               400)},
        {"no break for thousands of characters", repeat("\x82\xA0", 1500, "\x81\x42")},
        {"lead byte at the end", repeat("\x82\xA0", 700, "\x81")},
        {"lone lead bytes", repeat("\x81", 1499) + repeat("\xEB", 1000)},
    };
    const size_t kSteps[] = {1, 5, UnitScanner::kDefaultWindowStep};
    // Each case samples every ninth selection, from a different offset, so that the cases
    // together cover all 256.
    uint32_t offset = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (uint32_t selection = offset++ % 9; selection < 256; selection += 9) {
            for (int mode = 1; mode <= 3; ++mode) {
                for (size_t step : kSteps) {
                    expectSameUnits(c.text, selection, mode, step, selection * 7 + mode);
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
        }
    }
}

TEST(UnitScannerWindow, RandomTextsGiveTheWholeTextUnits) {
    std::mt19937 rng(20261216);
    for (int round = 0; round < 1000; ++round) {
        const std::string text = randomText(rng, 1 + rng() % 6000);
        const uint32_t selection = rng() % 256;
        const int mode = 1 + static_cast<int>(rng() % 3);
        const size_t step = rng() % 2 == 0 ? 1 + rng() % 64 : UnitScanner::kDefaultWindowStep;
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameUnits(text, selection, mode, step, static_cast<uint32_t>(rng()));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Units taken without configuring stay the plain size-limited cuts, and the scanner stays
// usable after advancing past its window.
TEST(UnitScannerWindow, UnconfiguredAndSkippedTextStayConsistent) {
    const std::string text = repeat("\x82\xA0\x81\x42", 2000);
    UnitScanner scanner(3);
    ASSERT_TRUE(scanner.start(text.c_str()));
    EXPECT_EQ(scanner.nextUnit().length, kMaxUnitChars);  // unclassified: one byte each

    scanner.configure(false, 0, 3);
    EXPECT_EQ(scanner.nextUnit().length, 4u);
    scanner.advance(6000);  // far beyond the computed window, on a character boundary
    UnitExtent unit = scanner.nextUnit();
    EXPECT_EQ(unit.length, 4u);
    EXPECT_TRUE(unit.terminated);
}

}  // namespace
