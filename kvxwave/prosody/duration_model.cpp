#include "kvxwave/prosody/duration_model.h"

#include <algorithm>
#include <cmath>

#include "kvxwave/prosody/duration_tables.h"

namespace kvx::wave::prosody {
namespace {

namespace d = durations;

int vowelColumn(uint8_t v) {
    switch (v) {
        case vowel::kA:
            return 0;
        case vowel::kI:
        case vowel::kDevoicedI:
            return 1;
        case vowel::kU:
        case vowel::kDevoicedU:
            return 2;
        case vowel::kE:
            return 3;
        case vowel::kO:
            return 4;
        default:
            return -1;
    }
}

struct MoraLengths {
    uint8_t consonant = cons::kPad;
    uint8_t vowel = 0;        // the element's vowel code (long vowel kept)
    uint8_t lookupVowel = 0;  // the vowel the lengths were looked up with
    uint32_t d = 0;           // consonant length
    uint32_t e = 0;           // vowel length
};

class Builder {
  public:
    Builder(const std::vector<Element>& elements, double speed, TimingList* out)
        : el_(elements), speed_(speed), out_(out) {}

    void run() {
        out_->entries.clear();
        out_->element.clear();
        pauseFactor_ = static_cast<int64_t>(std::trunc(7.0 / speed_ * 16384.0 + 0.5));
        size_t i = 0;
        while (i < el_.size()) {
            // A breath group runs to a pause with a value or to the unit end.
            size_t end = i;
            int morae = 0;
            while (end < el_.size() && !breaksGroup(el_[end])) {
                if (isMoraCode(el_[end].code)) ++morae;
                ++end;
            }
            group(i, end, morae);
            if (end >= el_.size()) break;
            const Element& pause = el_[end];
            if (isUnitEndRecord(pause.code)) {
                finishUnit(pause, end);
                return;
            }
            add({pause.code, 0, pauseLength(pause.value, speed_)}, end);
            i = end + 1;
        }
    }

  private:
    static bool breaksGroup(const Element& e) {
        return isUnitEndRecord(e.code) ||
               ((e.code == rec::kPh0 || e.code == rec::kPh1) && e.value != 0);
    }

    void add(TimingEntry entry, size_t element) {
        if (out_->entries.size() >= kMaxTimingEntries) return;
        out_->entries.push_back(entry);
        out_->element.push_back(static_cast<uint16_t>(element));
    }

    // The vowel a mora's vowel part sounds as: a long vowel takes the one before it.
    uint8_t resolvedVowel(size_t index) const {
        for (size_t k = index + 1; k-- > 0;) {
            if (!isMoraCode(el_[k].code)) continue;
            const uint8_t v = el_[k].value;
            if (v == vowel::kLong || v == vowel::kGeminate) continue;
            if (v == vowel::kDevoicedI) return vowel::kI;
            if (v == vowel::kDevoicedU) return vowel::kU;
            return v;
        }
        return vowel::kA;
    }

    MoraLengths intrinsic(size_t index) const {
        const Element& m = el_[index];
        MoraLengths r;
        r.consonant = m.code;
        r.vowel = m.value;
        r.lookupVowel = m.value == vowel::kLong ? resolvedVowel(index) : m.value;
        const bool unitInitial = index == 0;
        const bool pauseInitial =
            index > 0 && (el_[index - 1].code == rec::kPh0 || el_[index - 1].code == rec::kPh1) &&
            el_[index - 1].value != 0;
        if (m.code == cons::kPad) {
            if (r.lookupVowel == vowel::kNasal) {
                r.e = d::kNasalLength;
            } else if (m.value == vowel::kGeminate) {
                uint8_t next = 0;
                for (size_t k = index + 1; k < el_.size(); ++k) {
                    if (isMoraCode(el_[k].code)) {
                        next = el_[k].code;
                        break;
                    }
                }
                r.e = d::geminateLength(next);
            } else {
                const int column = vowelColumn(r.lookupVowel);
                if (unitInitial) {
                    r.e = column >= 0 ? d::kFirstVowelLength[column] : d::kNasalLength;
                } else {
                    const uint8_t previous = index > 0 ? resolvedVowel(index - 1) : vowel::kA;
                    const int row = vowelColumn(previous);
                    if (previous == vowel::kNasal || row < 0) {
                        r.e = d::kVowelAfterNasal;
                    } else {
                        r.e = d::kVowelAfterVowelLength[row][column >= 0 ? column : 0];
                    }
                }
            }
        } else {
            const int row = m.code - cons::kFirst;
            const int column = vowelColumn(r.lookupVowel);
            const d::DevoicedLengths& dv = d::kDevoiced[row];
            if (isDevoiced(m.value) && dv.present) {
                const bool i = m.value == vowel::kDevoicedI;
                r.d = i ? dv.consonantI : dv.consonantU;
                r.e = i ? dv.vowelI : dv.vowelU;
            } else if (column >= 0) {
                r.d = d::kConsonantLength[row][column];
                r.e = d::kVowelLength[row][column];
            } else {
                // A consonant with N, q or a long vowel is not written by any spelling; give
                // it the lengths of its A mora.
                r.d = d::kConsonantLength[row][0];
                r.e = d::kVowelLength[row][0];
            }
            if (unitInitial || pauseInitial) {
                const d::InitialCorrection& c = d::kInitialCorrection[row];
                if (c.fixed != 0) {
                    r.d = c.fixed;
                } else {
                    const int32_t v = static_cast<int32_t>(r.d) + c.add;
                    r.d = static_cast<uint32_t>(std::max(v, 0));
                }
            }
        }
        // Before a pause: longer plosive closures and final vowels; questions lengthen more.
        for (size_t k = index + 1; k < el_.size(); ++k) {
            const Element& next = el_[k];
            if (isMoraCode(next.code)) break;
            const bool valued =
                isUnitEndRecord(next.code) ||
                ((next.code == rec::kPh0 || next.code == rec::kPh1) && next.value != 0);
            if (!valued) continue;
            switch (m.code) {
                case cons::kKy:
                case cons::kT:
                case cons::kPy:
                case cons::kCh:
                case cons::kTs:
                case cons::kK:
                case cons::kP:
                    r.d += 40;
                    break;
                default:
                    break;
            }
            if (isPlainVowel(m.value)) r.e += d::kPrePauseVowelLengthening[vowelColumn(m.value)];
            if (next.code == rec::kBp3) r.e += r.e / 2;
            break;
        }
        return r;
    }

    void group(size_t begin, size_t end, int morae) {
        const double J = morae;
        const double u = (J - 1.0) / 2.0;
        double w = 0.0, v = 0.0;
        if (morae >= 15) {
            w = 0.075;
            v = 0.15 / (u * u);
        } else if (morae >= 2) {
            const double C = J * J / 1500.0;
            w = C / 2.0;
            v = C / (u * u);
        }
        int c = 0;
        size_t i = begin;
        while (i < end) {
            // A phrase: morae up to its record, or up to a pause of value 0.
            size_t stop = i;
            while (stop < end && isMoraCode(el_[stop].code)) ++stop;
            phrase(i, stop, morae, w, v, u, &c);
            if (stop < end) {
                const Element& r = el_[stop];
                if (isPhraseRecord(r.code)) {
                    const int k = countMorae(i, stop);
                    add({r.code, static_cast<uint8_t>(k),
                         static_cast<uint16_t>((r.value << 8) | (k & 0xFF))},
                        stop);
                } else if (r.code == rec::kPh0 || r.code == rec::kPh1) {
                    add({r.code, 0, 0}, stop);
                }
            }
            i = stop + 1;
        }
    }

    int countMorae(size_t begin, size_t end) const {
        int k = 0;
        for (size_t i = begin; i < end; ++i) k += isMoraCode(el_[i].code) ? 1 : 0;
        return k;
    }

    void phrase(size_t begin, size_t end, int J, double w, double v, double u, int* c) {
        const int k = static_cast<int>(end - begin);
        if (k == 0) return;
        std::vector<MoraLengths>& lengths = scratch_;
        lengths.clear();
        uint64_t sum = 0;
        for (size_t i = begin; i < end; ++i) {
            lengths.push_back(intrinsic(i));
            sum += lengths.back().d + lengths.back().e;
        }
        int64_t m = 0;
        double g = 0.0, o = 0.0;
        const double h = (k - 1) / 2.0;
        if (J > 0) {
            int64_t F = static_cast<int64_t>(std::trunc(
                7.0 / speed_ * d::kBreathGroupTarget[std::min(J, 8) - 1] / 124.0 * 16384.0 + 0.5));
            if (J == 1) F += (F + 1) / 3;
            const int64_t ratio =
                sum > 0 ? static_cast<int64_t>(k) * 1015808 / static_cast<int64_t>(sum) : 0;
            m = ((ratio + 8192) * F) >> 16;
            if (k >= 7) {
                g = 0.125;
                o = 0.25 / (h * h);
            } else if (k >= 2) {
                const double G = k * k / 196.0;
                g = G / 2.0;
                o = G / (h * h);
            }
        }
        for (int l = 0; l < k; ++l) {
            MoraLengths& r = lengths[static_cast<size_t>(l)];
            if (J > 0) {
                const double Ep = l == 0 ? 1.0 : (l - h) * (l - h) * o + (1.0 - g);
                const double Eg =
                    *c < u ? 1.0 + w - 2.0 * w * *c / u : 1.0 - w + v * (*c - u) * (*c - u);
                r.e = static_cast<uint32_t>(std::max(0.0, std::trunc(r.e * Ep * Eg)));
                scale(&r, m);
            }
            const size_t index = begin + static_cast<size_t>(l);
            add({r.consonant, 0, static_cast<uint16_t>(r.consonant == cons::kPad ? 0 : r.d)},
                index);
            add({r.vowel, 0, static_cast<uint16_t>(r.e)}, index);
            ++*c;
        }
    }

    static void scale(MoraLengths* r, int64_t m) {
        int64_t e = (m * r->e + 2048) >> 12;
        int64_t dd = (m * r->d + 2048) >> 12;
        e = std::min<int64_t>(std::max<int64_t>(e, 0), 0xFFFF);
        dd = std::min<int64_t>(std::max<int64_t>(dd, 0), 0xFFFF);
        if (isConsonant(r->consonant)) {
            const d::ConsonantLimit& limit = d::kConsonantLimit[r->consonant - cons::kFirst];
            if (!isDevoiced(r->vowel)) {
                if (dd < limit.minimum) {
                    e = std::max<int64_t>(e - (limit.minimum - dd), 0);
                    dd = limit.minimum;
                } else if (limit.maximum != 0 && dd > limit.maximum) {
                    e += dd - limit.maximum;
                    dd = limit.maximum;
                }
            } else if (dd + e < limit.minimum) {
                dd = limit.minimum - e;
            }
        }
        e = std::max<int64_t>(e, d::vowelMinimum(r->vowel));
        r->e = static_cast<uint32_t>(std::min<int64_t>(e, 0xFFFF));
        r->d = static_cast<uint32_t>(dd);
    }

    void finishUnit(const Element& end, size_t index) {
        std::vector<TimingEntry>& list = out_->entries;
        if (list.size() > 2) {
            for (size_t k = list.size(); k-- > 0;) {
                const uint8_t v = list[k].code;
                if (v < 0x20 || v > 0x2F) continue;
                const bool noConsonant = k > 0 && list[k - 1].code == cons::kPad;
                double factor = 1.0;
                if (end.code == rec::kBp3 && v == vowel::kA) {
                    factor = 0.9;
                } else if (end.code == rec::kBp2 && v == vowel::kI && noConsonant) {
                    factor = 0.5;
                } else if (v != vowel::kU) {
                    factor = 1.05;
                }
                list[k].value = static_cast<uint16_t>(std::trunc(list[k].value * factor));
                break;
            }
        }
        add({end.code, 0, pauseLength(end.value, speed_)}, index);
    }

    const std::vector<Element>& el_;
    const double speed_;
    TimingList* out_;
    int64_t pauseFactor_ = 0;
    std::vector<MoraLengths> scratch_;
};

}  // namespace

double variantSpeed(double speed, uint8_t variant) {
    switch (variant) {
        case 2:
            return speed * std::pow(2.0, 0.25);
        case 4:
            return speed * std::pow(2.0, 0.5);
        case 3:
        case 5:
            return speed / std::pow(2.0, 0.25);
        default:
            return speed;
    }
}

uint16_t pauseLength(uint8_t value, double speed) {
    const int64_t P = static_cast<int64_t>(std::trunc(7.0 / speed * 16384.0 + 0.5));
    const int64_t ms = (static_cast<int64_t>(value) * P * 40 + 32768) >> 16;
    return static_cast<uint16_t>(std::min<int64_t>(ms, 0xFFFF));
}

void buildTimingList(const std::vector<Element>& elements, double speed, TimingList* out) {
    Builder(elements, speed > 0.0 ? speed : 7.0, out).run();
}

}  // namespace kvx::wave::prosody
