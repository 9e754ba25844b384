#include "kvxlang/reading/in_text_tag.h"

#include <string>

#include "kvxlang/kvxlang.h"

namespace kvxlang {
namespace {

constexpr uint16_t kOpen = 0x8183;       // ＜
constexpr uint16_t kClose = 0x8184;      // ＞
constexpr uint16_t kSeparator = 0x8146;  // ：
constexpr uint16_t kDash = 0x817C;       // －
constexpr uint16_t kLong = 0x815B;       // ー
constexpr uint16_t kSmallTsuKata = 0x8362;
constexpr uint16_t kSmallTsuHira = 0x82C1;
constexpr uint16_t kApostrophe = 0x8166;  // ’
constexpr uint16_t kSpace = 0x8140;
constexpr uint16_t kSplit = 0x8151;  // ＿

// Punctuation that a no-pause tag may stand before, with the unit-end bit that enables it.
struct NoPauseTarget {
    uint16_t character;
    uint32_t bit;
};
constexpr NoPauseTarget kNoPauseTargets[] = {
    {0x8142, 1u << 0},  // 。
    {0x8144, 1u << 3},  // ．
    {0x8148, 1u << 5},  // ？
    {0x8149, 1u << 4},  // ！
};

enum class Form { kNumber, kOneDigit, kBare, kItems, kTextAndReading };

struct TagKind {
    uint16_t code;
    uint16_t name[5];
    uint8_t nameLength;
    Form form;
    uint16_t minValue, maxValue;
    uint8_t maxDigits;  // for numbers
};

// Names as full-width Shift_JIS characters; half-width spellings of ルビ are already normalised.
constexpr TagKind kKinds[] = {
    {kTagMaleVoice, {0x926A, 0x90BA}, 2, Form::kNumber, 1, 5, 9},                      // 男声
    {kTagFemaleVoice, {0x8F97, 0x90BA}, 2, Form::kNumber, 1, 5, 9},                    // 女声
    {kTagPitch, {0x8D82, 0x82B3}, 2, Form::kNumber, 1, 5, 9},                          // 高さ
    {kTagFixedSound, {0x92E8, 0x8C5E, 0x89B9}, 3, Form::kNumber, 0, 64, 3},            // 定型音
    {kTagSpeed, {0x91AC, 0x82B3}, 2, Form::kOneDigit, 0, 9, 1},                        // 速さ
    {kTagIntonation, {0x977D, 0x9767}, 2, Form::kOneDigit, 0, 3, 1},                   // 抑揚
    {kTagVolume, {0x89B9, 0x97CA}, 2, Form::kOneDigit, 0, 9, 1},                       // 音量
    {kTagVoiceQuality, {0x89B9, 0x8EBF}, 2, Form::kOneDigit, 0, 1, 1},                 // 音質
    {kTagSpeedTable, {0x91AC, 0x9378, 0x955C}, 3, Form::kOneDigit, 0, 9, 1},           // 速度表
    {kTagNoPause, {0x837C, 0x815B, 0x8359, 0x82C8, 0x82B5}, 5, Form::kBare, 0, 0, 0},  // ポーズなし
    {kTagDigitByDigit, {0x965F, 0x93C7, 0x82DD}, 3, Form::kItems, 0, 0, 0},            // 棒読み
    {kTagAsNumber, {0x8C85, 0x93C7, 0x82DD}, 3, Form::kItems, 0, 0, 0},                // 桁読み
    {kTagRuby, {0x838B, 0x8372}, 2, Form::kTextAndReading, 0, 0, 0},                   // ルビ
    {kTagPronunciation, {0x94AD, 0x89B9}, 2, Form::kTextAndReading, 0, 0, 0},          // 発音
};

class UnitText {
  public:
    UnitText(const char* text, size_t chars)
        : p_(reinterpret_cast<const uint8_t*>(text)), n_(chars) {}
    size_t size() const { return n_; }
    uint16_t at(size_t i) const {
        return i < n_ ? static_cast<uint16_t>(p_[2 * i] << 8 | p_[2 * i + 1]) : 0;
    }
    // The characters [from, from + count) as a NUL-terminated Shift_JIS string.
    std::string copy(size_t from, size_t count) const {
        return std::string(reinterpret_cast<const char*>(p_) + 2 * from, 2 * count);
    }

  private:
    const uint8_t* p_;
    size_t n_;
};

bool isDigit(uint16_t c) {
    return c >= 0x824F && c <= 0x8258;
}
bool isItem(uint16_t c) {
    return isDigit(c) || (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A) || c == kDash;
}
bool isKana(uint16_t c) {
    return (c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396);
}

// The ruby reading may hold kana, "’", "　", "＿" and "ー", the last neither first nor after a
// small tsu.
bool isRubyReading(const UnitText& t, size_t from, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint16_t c = t.at(from + i);
        if (c == kLong) {
            if (i == 0) return false;
            const uint16_t before = t.at(from + i - 1);
            if (before == kSmallTsuKata || before == kSmallTsuHira) return false;
        } else if (!isKana(c) && c != kApostrophe && c != kSpace && c != kSplit) {
            return false;
        }
    }
    return true;
}

bool checks(const std::string& text, int32_t kind) {
    return LNG2_checkStringParam(text.c_str(), kind, nullptr) == 0;
}

bool noPauseAllowed(uint16_t next, uint32_t unitEnds) {
    for (const NoPauseTarget& t : kNoPauseTargets) {
        if (t.character == next) return unitEnds == 0 || (unitEnds & t.bit) != 0;
    }
    return false;
}

bool readBody(const UnitText& t, size_t at, const TagKind& kind, uint32_t unitEnds, TagCheck check,
              InTextTag* out) {
    const bool strict = check == TagCheck::kAnalysis;
    size_t i = at + 1 + kind.nameLength;
    out->code = kind.code;
    switch (kind.form) {
        case Form::kNumber:
        case Form::kOneDigit: {
            uint32_t value = 0;
            size_t digits = 0;
            for (; isDigit(t.at(i)); ++i, ++digits) {
                if (digits == kind.maxDigits) return false;
                value = value * 10 + (t.at(i) - 0x824F);
            }
            if (digits == 0 || t.at(i) != kClose) return false;
            const bool tested = strict || kind.form == Form::kNumber;
            if (tested && (value < kind.minValue || value > kind.maxValue)) return false;
            out->value = static_cast<uint16_t>(value);
            break;
        }
        case Form::kBare:
            if (t.at(i) != kClose) return false;
            if (strict && !noPauseAllowed(t.at(i + 1), unitEnds)) return false;
            break;
        case Form::kItems: {
            if (t.at(i) != kSeparator) return false;
            const size_t start = ++i;
            while (isItem(t.at(i))) ++i;
            const size_t count = i - start;
            if (count == 0 || count > kMaxDigitItems || t.at(i) != kClose) return false;
            if (strict && !checks(t.copy(start, count), kind.code == kTagDigitByDigit ? 4 : 3)) {
                return false;
            }
            out->textStart = static_cast<uint32_t>(start);
            out->textLength = static_cast<uint32_t>(count);
            break;
        }
        case Form::kTextAndReading: {
            if (t.at(i) != kSeparator) return false;
            const size_t start = ++i;
            size_t close = start;
            while (close < t.size() && t.at(close) != kClose) ++close;
            if (close == t.size()) return false;
            // The reading part cannot hold "：", so the last one splits the two parts.
            size_t split = close;
            while (split > start && t.at(split - 1) != kSeparator) --split;
            if (split == start) return false;
            const size_t textLength = split - 1 - start;
            const size_t readingLength = close - split;
            if (textLength > kMaxTagTextChars) return false;
            if (!strict) {
                if (readingLength == 0 || readingLength > kMaxRubyReadingChars - 1) return false;
            } else if (kind.code == kTagRuby) {
                if (readingLength > kMaxRubyReadingChars) return false;
                if (textLength == 0 && readingLength == 0) return false;
                if (!isRubyReading(t, split, readingLength)) return false;
            } else {
                if (textLength == 0 || readingLength == 0) return false;
                if (readingLength > kMaxRubyReadingChars) return false;
                if (!checks(t.copy(start, textLength), 1)) return false;
                if (!checks(t.copy(split, readingLength), 2)) return false;
            }
            out->textStart = static_cast<uint32_t>(start);
            out->textLength = static_cast<uint32_t>(textLength);
            out->readingStart = static_cast<uint32_t>(split);
            out->readingLength = static_cast<uint32_t>(readingLength);
            i = close;
            break;
        }
    }
    out->length = static_cast<uint32_t>(i + 1 - at);
    return true;
}

}  // namespace

bool readInTextTag(const char* unit, size_t chars, size_t at, uint32_t unitEnds, InTextTag* out,
                   TagCheck check) {
    const UnitText t(unit, chars);
    if (t.at(at) != kOpen || at >= chars) return false;
    for (const TagKind& kind : kKinds) {
        bool same = true;
        for (size_t k = 0; k < kind.nameLength && same; ++k)
            same = t.at(at + 1 + k) == kind.name[k];
        if (!same) continue;
        InTextTag tag;
        if (!readBody(t, at, kind, unitEnds, check, &tag)) return false;
        *out = tag;
        return true;
    }
    return false;
}

bool isCommandTag(uint16_t code) {
    switch (code) {
        case kTagMaleVoice:
        case kTagFemaleVoice:
        case kTagSpeed:
        case kTagVolume:
        case kTagVoiceQuality:
        case kTagIntonation:
        case kTagSpeedTable:
        case kTagFixedSound:
        case kTagPitch:
            return true;
        default:
            return false;
    }
}

}  // namespace kvxlang
