/*
 * Turns one reading unit's two-byte symbols into the element list and records, for each element,
 * the index of the symbol it came from. parseElements cuts the symbols after the first unit-end
 * symbol, and Parser walks them from `first`. Mora spellings go through matchMora; accent marks
 * set the current phrase's accent position. Spaces, slashes and ＜ close the phrase into an accent
 * record, and slashes and unit-end symbols also append pause or unit-end records, whose value ＠
 * digits can set. revoice runs separately on a finished element vector.
 */
#include "kvxwave/prosody/element_parser.h"

#include "kvxwave/prosody/mora_table.h"
#include "kvxwave/prosody/reading_unit.h"
#include "kvxwave/prosody/symbol_code.h"

namespace kvx::wave::prosody {
namespace {

// These constants use the same two-byte coding as the sym constants; run turns each ＿ into a space
// before parsing.
constexpr uint16_t kUnderscore = 0xA1B2;  // ＿
constexpr uint16_t kOpen = 0xA1E3;        // ＜
constexpr uint16_t kApostrophe = 0xA1C7;  // ’ accent of kind 0
constexpr uint16_t kAsterisk = 0xA1F6;    // ＊ accent of kind 1
constexpr uint16_t kQuote = 0xA1C9;       // ” accent of kind 2
constexpr uint16_t kAt = 0xA1F7;          // ＠ value of the following pause

struct UnitEnd {
    uint16_t symbol;
    uint8_t code;
    uint8_t value;  // pause length in 10 ms at the reference speed
};
// Values are in 10 ms units, so a period closes the unit with kBp2 and an 80, and a nakaguro
// closes it with kBp0 and a 10.
constexpr UnitEnd kUnitEnds[] = {
    {sym::kTouten, rec::kBp1, 30},   {sym::kKuten, rec::kBp2, 80},    {sym::kComma, rec::kBp1, 30},
    {sym::kPeriod, rec::kBp2, 80},   {sym::kNakaguro, rec::kBp0, 10}, {sym::kColon, rec::kBp0, 10},
    {sym::kQuestion, rec::kBp3, 80},
};

const UnitEnd* unitEndOf(uint16_t s) {
    for (const UnitEnd& end : kUnitEnds) {
        if (end.symbol == s) return &end;
    }
    return nullptr;
}

// The loop also visits the literal's terminating NUL, which is why '\0' is skipped. Vowel letters
// are absent, so only a repeated consonant letter, as in ＫＫＡ, counts as doubling.
bool isDoublingLetter(uint16_t s) {
    for (char c : "BCDFGHJKLMNPRSTVWXYZ") {
        if (c != '\0' && s == sym::letter(c)) return true;
    }
    return false;
}

class Parser {
  public:
    Parser(std::vector<uint16_t> symbols, ElementList* out) : s_(std::move(symbols)), out_(out) {}

    void run(size_t first) {
        pos_ = first;
        for (uint16_t& c : s_) {
            if (c == kUnderscore) c = sym::kSpace;
        }
        startPhrase();
        while (pos_ < s_.size()) {
            const uint16_t c = s_[pos_];
            // Spaces and single slashes only close the phrase; endPhrase decides whether a pause
            // or unit-end record follows.
            if (unitEndOf(c) != nullptr || c == sym::kSlash || c == sym::kSpace) {
                if (endPhrase()) return;
            } else if (c == kOpen) {
                // A ＜ directly before a unit end or slash is stepped over. Anywhere else it closes
                // the phrase, and startPhrase then reads it as the opening of the next phrase.
                if (isUnitEndOrSlash(pos_ + 1)) {
                    ++pos_;
                } else if (endPhrase()) {
                    return;
                }
            } else if (c == kApostrophe || c == kAsterisk || c == kQuote) {
                // Only the first mark after at least one mora counts. The accent position is the
                // number of morae read so far, so a mark after the second mora gives accent 2.
                if (morae_ > 0 && mark_ == 0) {
                    mark_ = c;
                    accent_ = morae_;
                }
                ++pos_;
            } else if (c == kAt) {
                // A ＠ followed by one or two digits and then a unit end or slash closes the
                // phrase, and endPhrase reads its value. Otherwise only the ＠ itself is stepped
                // over.
                const size_t digits = digitsAt(pos_ + 1);
                if ((digits == 1 || digits == 2) && isUnitEndOrSlash(pos_ + 1 + digits)) {
                    if (endPhrase()) return;
                } else {
                    ++pos_;
                }
            } else {
                mora();
            }
        }
        // The unit had no end symbol left to read: close it as a cut unit.
        closePhrase();
        // This record gets the ordinary comma value of 30 and takes its source from the last
        // symbol, or 0 for an empty unit.
        append({rec::kBp1, 30}, s_.empty() ? 0 : s_.size() - 1);
    }

  private:
    bool isUnitEndOrSlash(size_t i) const {
        return i < s_.size() && (unitEndOf(s_[i]) != nullptr || s_[i] == sym::kSlash);
    }
    size_t digitsAt(size_t i) const {
        size_t n = 0;
        while (i + n < s_.size() && isFullWidthDigit(s_[i + n])) ++n;
        return n;
    }

    // Room is kept for the unit end record, so the list always ends with one.
    void append(Element e, size_t source) {
        const bool end = isUnitEndRecord(e.code);
        // Ordinary elements stop at kMaxElements − 1, so the final slot is left for the unit end
        // record. For example, with 192 elements a further mora is dropped, but a kBp2 still fits.
        if (out_->elements.size() + (end ? 0 : 1) >= kMaxElements) return;
        out_->elements.push_back(e);
        out_->sourceSymbol.push_back(static_cast<uint16_t>(source));
    }

    void startPhrase() {
        while (pos_ < s_.size() && s_[pos_] == sym::kSpace) ++pos_;
        open_ = false;
        // A ＜ after any leading spaces opens the phrase, which makes closePhrase choose the
        // odd-numbered record code.
        if (pos_ < s_.size() && s_[pos_] == kOpen) {
            open_ = true;
            while (pos_ < s_.size() && (s_[pos_] == kOpen || s_[pos_] == sym::kSpace)) ++pos_;
        }
        morae_ = 0;
        mark_ = 0;
        accent_ = 0;
        phraseStart_ = pos_;
    }

    void closePhrase() {
        if (morae_ == 0) return;
        // ＊ selects WT, ” selects ST, and ’ or no mark selects AT; an opened phrase adds 1. For
        // example, ＊ in a phrase opened by ＜ gives kWt1 (0x43), and a phrase without a mark
        // carries accent 0.
        uint8_t code = mark_ == kAsterisk ? rec::kWt0 : mark_ == kQuote ? rec::kSt0 : rec::kAt0;
        if (open_) code += 1;
        append({code, static_cast<uint8_t>(accent_ & 0xFF)}, phraseStart_);
        morae_ = 0;
    }

    // Ends the phrase at pos_; true when the unit is finished.
    bool endPhrase() {
        closePhrase();
        // The value stays −1 when no ＠ digits precede the end. A later ＠ overrides an earlier one,
        // and ＠１２ gives 12.
        int value = -1;
        while (pos_ < s_.size() && s_[pos_] == kAt) {
            const size_t digits = digitsAt(pos_ + 1);
            if (digits != 1 && digits != 2) break;
            value = s_[pos_ + 1] - sym::kDigitZero;
            if (digits == 2) value = value * 10 + (s_[pos_ + 2] - sym::kDigitZero);
            pos_ += 1 + digits;
        }
        // Returning false at the end of the symbols lets run close the unit as a cut unit.
        if (pos_ >= s_.size()) return false;
        if (const UnitEnd* end = unitEndOf(s_[pos_])) {
            append({end->code, static_cast<uint8_t>(value >= 0 ? value : end->value)}, pos_);
            pos_ = s_.size();
            return true;
        }
        if (s_[pos_] == sym::kSlash) {
            // A double slash gives kPh1 with a default of 10, and a single slash gives kPh0 with a
            // default of 0, which is a phrase break only. A space adds no pause record.
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == sym::kSlash) {
                append({rec::kPh1, static_cast<uint8_t>(value >= 0 ? value : 10)}, pos_);
                pos_ += 2;
            } else {
                append({rec::kPh0, static_cast<uint8_t>(value >= 0 ? value : 0)}, pos_);
                pos_ += 1;
            }
        }
        startPhrase();
        return false;
    }

    void mora() {
        bool doubling = false;
        // A repeated consonant letter consumes its first copy and marks the mora that follows.
        if (isDoublingLetter(s_[pos_]) && pos_ + 1 < s_.size() && s_[pos_ + 1] == s_[pos_]) {
            doubling = true;
            ++pos_;
        }
        rewriteRomaji();
        const MoraMatch m = matchMora(s_.data() + pos_, s_.size() - pos_);
        if (m.symbols == 0) {
            ++pos_;
            return;
        }
        // Doubling adds a geminate mora before the matched mora, except at the phrase start. When
        // the match is the moraic nasal, a nasal mora is added instead.
        if (doubling) {
            if (m.vowel == vowel::kNasal) {
                addMora({cons::kPad, vowel::kNasal});
            } else if (morae_ > 0) {
                addMora({cons::kPad, vowel::kGeminate});
            }
        }
        const bool geminate = m.consonant == cons::kPad && m.vowel == vowel::kGeminate;
        const bool longAfterGeminate = m.vowel == vowel::kLong && !out_->elements.empty() &&
                                       out_->elements.back().code == cons::kPad &&
                                       out_->elements.back().value == vowel::kGeminate;
        if ((morae_ == 0 && geminate) ||
            (m.vowel == vowel::kLong && (morae_ == 0 || longAfterGeminate))) {
            ++pos_;  // a phrase never begins with a geminate or a long vowel
            return;
        }
        addMora({m.consonant, m.vowel});
        pos_ += m.symbols;
    }

    void addMora(Element e) {
        append(e, pos_);
        ++morae_;
    }

    // Romaji spellings the table writes another way: ＧＷＡ as ＧＵＡ, ＫＷ + vowel as ＫＵ +
    // vowel, ＹＥ as ＩＥ.
    void rewriteRomaji() {
        // Positions past the end read as 0, which equals no letter, so the rewrites never read out
        // of range.
        auto at = [&](size_t k) -> uint16_t { return pos_ + k < s_.size() ? s_[pos_ + k] : 0; };
        const uint16_t a = sym::letter('A'), e = sym::letter('E'), i = sym::letter('I'),
                       o = sym::letter('O'), u = sym::letter('U'), w = sym::letter('W');
        if (at(0) == sym::letter('G') && at(1) == w && at(2) == a) {
            s_[pos_ + 1] = u;
        } else if (at(0) == sym::letter('K') && at(1) == w &&
                   (at(2) == a || at(2) == e || at(2) == i || at(2) == o)) {
            s_[pos_ + 1] = u;
        } else if (at(0) == sym::letter('Y') && at(1) == e) {
            // For ＹＥ, only the first symbol is rewritten, which gives ＩＥ.
            s_[pos_] = i;
        }
    }

    std::vector<uint16_t> s_;
    ElementList* out_;
    size_t pos_ = 0;
    size_t phraseStart_ = 0;
    bool open_ = false;
    int morae_ = 0;
    uint16_t mark_ = 0;
    int accent_ = 0;
};

}  // namespace

void parseElements(const std::vector<uint16_t>& symbols, size_t first, ElementList* out) {
    out->elements.clear();
    out->sourceSymbol.clear();
    // Only the unit's symbols up to its end are read; the marks after it are not.
    size_t end = 0;
    while (end < symbols.size() && !isUnitEnd(symbols[end])) ++end;
    // The copy includes the unit-end symbol when one was found; otherwise it holds every symbol.
    std::vector<uint16_t> unit(
        symbols.begin(),
        symbols.begin() + static_cast<std::ptrdiff_t>(end < symbols.size() ? end + 1 : end));
    Parser(std::move(unit), out).run(first);
}

void revoice(std::vector<Element>* elements) {
    std::vector<Element>& e = *elements;
    // Elements beyond kMaxElements are not examined.
    const size_t n = e.size() < kMaxElements ? e.size() : kMaxElements;
    for (size_t i = 0; i < n; ++i) {
        if (!isMoraCode(e[i].code) || !isDevoiced(e[i].value)) continue;
        size_t j = i + 1;
        while (j < n && isPhraseRecord(e[j].code)) ++j;
        // The element that counts is the next one that is not a phrase record. A devoiced vowel
        // becomes voiced only when that next element is a consonant-less mora other than the
        // geminate, such as a plain vowel, the nasal or a long vowel. A pause record or the end of
        // the list leaves it devoiced.
        if (j >= n || e[j].code != cons::kPad || e[j].value == vowel::kGeminate) continue;
        e[i].value = e[i].value == vowel::kDevoicedI ? vowel::kI : vowel::kU;
    }
}

}  // namespace kvx::wave::prosody
