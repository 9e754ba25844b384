// Engine phonetic string -> JEITA notation.
//
// The walk mirrors the waveform library's reader unit by unit and phrase by phrase, so the
// JEITA string holds exactly the morae and boundaries that are spoken: the boundary
// information of a unit aligns the JEITA morae with the reader's elements one by one.
#include <string>
#include <utility>

#include "kvxphon/conversion.h"
#include "kvxphon/mark_table.h"
#include "kvxphon/mora_table.h"

namespace kvxphon {
namespace {

bool IsDigit(char16_t c) {
    return c >= u'０' && c <= u'９';
}

bool IsCommandLetter(char16_t c) {
    static constexpr char16_t kLetters[] = u"ＦＩＬＭＰＳＴＶ";
    return c != 0 && std::char_traits<char16_t>::find(kLetters, 8, c) != nullptr;
}

bool IsUnitEndAt(const std::u16string& s, size_t pos) {
    const BoundaryMark* b = MatchEngineBoundary(s, pos);
    return b != nullptr && b->unitEnd;
}

// The reader's in-place respellings of romaji before a lookup.
void Respell(std::u16string& s, size_t p) {
    auto at = [&](size_t i) { return i < s.size() ? s[i] : char16_t{0}; };
    const char16_t a = at(p), b = at(p + 1), c = at(p + 2);
    if (a == u'Ｇ' && b == u'Ｗ' && c == u'Ａ') {
        s[p + 1] = u'Ｕ';
    } else if (a == u'Ｋ' && b == u'Ｗ' && (c == u'Ａ' || c == u'Ｅ' || c == u'Ｉ' || c == u'Ｏ')) {
        s[p + 1] = u'Ｕ';
    } else if (a == u'Ｙ' && b == u'Ｅ') {
        s[p] = u'Ｉ';
    }
}

class Walker {
  public:
    explicit Walker(std::u16string symbols) : s_(std::move(symbols)) {}

    std::u16string Run() {
        while (pos_ < s_.size()) Step();
        return std::move(out_);
    }

  private:
    void Step() {
        const char16_t c = s_[pos_];
        if (unitEmpty_ && IsCommandLetter(c) && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1])) {
            // Voice commands run up to the first space or unit end; JEITA has no commands.
            while (pos_ < s_.size() && s_[pos_] != u'\u3000' && s_[pos_] != u'＃' &&
                   !IsUnitEndAt(s_, pos_)) {
                ++pos_;
            }
            unitEmpty_ = false;
            return;
        }
        if (c == u'＃') {
            FixedSound();
            return;
        }
        if (const BoundaryMark* b = MatchEngineBoundary(s_, pos_)) {
            Boundary(*b);
            return;
        }
        unitEmpty_ = false;
        if (c == u'＄' && pos_ + 1 < s_.size() &&
            (s_[pos_ + 1] == u'Ｗ' || s_[pos_ + 1] == u'Ｓ')) {
            pos_ += 2;  // word and sentence markers have no JEITA form
            return;
        }
        if (c == u'＜') {
            Opener();
            return;
        }
        if (IsEngineAccentMark(c)) {
            // Only the first mark after a mora of the phrase counts.
            if (morae_ > 0 && !accent_) {
                out_ += kJeitaAccent;
                accent_ = true;
            }
            ++pos_;
            return;
        }
        Mora();
    }

    void FixedSound() {
        if (!unitEmpty_) {
            // The reader ends the unit before a fixed sound, with a pause.
            out_ += u'、';
            EndUnit();
            return;
        }
        size_t digits = 0;
        while (pos_ + 1 + digits < s_.size() && IsDigit(s_[pos_ + 1 + digits])) ++digits;
        pos_ += 1 + digits;
        // One or two digits make a unit of the fixed sound alone; otherwise the reader steps
        // over the "＃" and its digits. Neither has a JEITA form.
        if (digits == 1 || digits == 2) EndUnit();
    }

    void Boundary(const BoundaryMark& b) {
        pos_ += std::char_traits<char16_t>::length(b.from);
        if (b.unitEnd) {
            out_ += b.to;
            EndUnit();
            // Markers after a unit end belong to that unit.
            while (pos_ + 1 < s_.size() && s_[pos_] == u'＄' &&
                   (s_[pos_ + 1] == u'Ｗ' || s_[pos_ + 1] == u'Ｓ')) {
                pos_ += 2;
            }
            return;
        }
        unitEmpty_ = false;
        const bool plainSpace = b.to[0] == u'／';
        // A space ends a phrase only when the phrase has begun; "／" and "／／" always count.
        if (!plainSpace || morae_ > 0) out_ += b.to;
        NewPhrase();
    }

    void Opener() {
        ++pos_;
        // Before a unit end or a phrase boundary the opener is ignored; elsewhere it closes
        // the current phrase and opens the next.
        const bool ignored =
            pos_ >= s_.size() || s_[pos_] == u'＃' || IsUnitEndAt(s_, pos_) || s_[pos_] == u'／';
        if (ignored) return;
        if (morae_ > 0) out_ += u'／';
        NewPhrase();
    }

    void Mora() {
        size_t p = pos_;
        bool doubled = false;
        if (IsRomajiConsonant(s_[p]) && p + 1 < s_.size() && s_[p + 1] == s_[p]) {
            doubled = true;
            ++p;
        }
        Respell(s_, p);
        const MoraSpelling* m = MatchEngineMora(s_, p);
        if (m == nullptr) {
            pos_ = p + 1;  // unknown symbol: the reader steps over it
            return;
        }
        pos_ = p + std::char_traits<char16_t>::length(m->spelling);
        if (doubled) {
            if ((m->flags & kMoraNasal) != 0) {
                Emit(u"ン", false);
            } else if (morae_ > 0) {
                Emit(u"ッ", true);
            }
        }
        // A phrase never begins with a geminate or a long vowel, and a long vowel right after
        // a geminate is not spoken.
        if ((m->flags & kMoraGeminate) != 0 && morae_ == 0) return;
        if ((m->flags & kMoraLong) != 0 && (morae_ == 0 || afterGeminate_)) return;
        if ((m->flags & kMoraDevoiced) != 0) out_ += kJeitaDevoiced;
        Emit(m->kana, (m->flags & kMoraGeminate) != 0);
    }

    void Emit(const char16_t* kana, bool geminate) {
        out_ += kana;
        ++morae_;
        afterGeminate_ = geminate;
    }

    void NewPhrase() {
        morae_ = 0;
        accent_ = false;
        afterGeminate_ = false;
    }

    void EndUnit() {
        NewPhrase();
        unitEmpty_ = true;
    }

    std::u16string s_;  // the reader respells romaji in place, so the walk owns a copy
    std::u16string out_;
    size_t pos_ = 0;
    bool unitEmpty_ = true;  // nothing of the current reading unit read yet
    int morae_ = 0;          // morae of the current phrase
    bool accent_ = false;    // the phrase has its accent mark
    bool afterGeminate_ = false;
};

}  // namespace

std::u16string EngineToJeita(std::u16string symbols) {
    return Walker(std::move(symbols)).Run();
}

}  // namespace kvxphon
