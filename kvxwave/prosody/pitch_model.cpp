#include "kvxwave/prosody/pitch_model.h"

#include <algorithm>
#include <cmath>

#include "kvxwave/prosody/element.h"
#include "kvxwave/prosody/pitch_tables.h"

namespace kvx::wave::prosody {
namespace {

using pitch::kAccentShapes;
using pitch::kPhraseShapes;

struct Mora {
    double start = 0, vowelStart = 0, end = 0;
    uint8_t consonant = cons::kPad;
};

struct AccentCommand {
    int onset = 0, riseEnd = 0, fallStart = 0, fallEnd = 0, holdUntil = 0;
    int32_t start = 0, peak = 0, plateauEnd = 0, end = 0;
    int morae = 0, accent = 0;
    size_t lastMora = 0;
    double riseEndMs = 0, fallStartMs = 0, fallEndMs = 0;
};

struct PhraseCommand {
    int frames[5] = {};
    int32_t levels[5] = {};
};

// A dip of the contour where one accent phrase hands over to the next: the level falls from
// the start of the earlier phrase's last mora, is lowest from the boundary to the later
// phrase's first vowel, and is back by the point where the later phrase rises.
struct Dip {
    double downStart = 0, bottomStart = 0, bottomEnd = 0, upEnd = 0;
    int32_t depth = 0;
};

struct FinalRamp {
    bool present = false;
    int start = 0, length = 1;
    int32_t height = 0;
};

int toFrame(double ms) {
    return static_cast<int>(std::trunc(ms / 8.0 + 0.5));
}
int32_t toQ13(double v) {
    return static_cast<int32_t>(v >= 0 ? std::trunc(v * 8192 + 0.5) : -std::trunc(-v * 8192 + 0.5));
}
int kindOf(uint8_t consonant) {
    if (consonant >= cons::kR && consonant <= cons::kGy) return 2;  // voiced
    if (consonant >= cons::kF && consonant <= cons::kP) return 1;   // voiceless
    return 0;
}
double accentKindFactor(uint8_t code) {
    if (code == rec::kWt0 || code == rec::kWt1) return 0.6;
    if (code == rec::kSt0 || code == rec::kSt1) return 0.25;
    return 1.0;
}

class ContourBuilder {
  public:
    ContourBuilder(const TimingList& timing, const PitchSettings& s, PitchTrack* out)
        : list_(timing.entries), s_(s), out_(out) {}

    void run() {
        out_->base = baseLevel(s_.baseFrequency);
        double total = 0;
        for (const TimingEntry& e : list_) {
            if (!isPhraseRecord(e.code)) total += e.value;
        }
        frames_ = static_cast<int>(static_cast<uint32_t>(total) >> 3) + 1;
        phrase_.assign(static_cast<size_t>(frames_), 0);
        accent_.assign(static_cast<size_t>(frames_), 0);
        dip_.assign(static_cast<size_t>(frames_), 0);
        if (s_.intonation > 0) {
            const double table[3][2] = {{0.8, 1.0}, {1.0, 1.2}, {1.2, 1.4}};
            plainFactor_ = table[std::min(s_.intonation, 3) - 1][s_.registerSwitch != 0];
            factor_ = plainFactor_ * variantFactor();
            walk();
        }
        out_->index.resize(static_cast<size_t>(frames_));
        for (int f = 0; f < frames_; ++f) {
            const int32_t sum = out_->base + phrase_[static_cast<size_t>(f)] +
                                accent_[static_cast<size_t>(f)] + dip_[static_cast<size_t>(f)] + 64;
            // A contour below the lowest index stays at the lowest, not wrapped to the top.
            const int32_t k = sum < 0 ? 0 : (sum >> 7);
            out_->index[static_cast<size_t>(f)] =
                static_cast<uint8_t>(std::min(k, pitch::kPitchIndexLimit));
        }
    }

  private:
    double variantFactor() const {
        switch (s_.voiceVariant) {
            case 2:
                return 1.6;
            case 3:
                return 5.0 / 9.0;
            case 4:
                return 2.0;
            case 5:
                return 0.5;
            default:
                return 1.0;
        }
    }

    void walk() {
        double t = 0;
        double groupStart = 0;
        int groupOpen = s_.previousEndedSentence ? 4 : 3;
        size_t groupFirstMora = 0;
        size_t groupFirstAccent = 0;
        size_t phraseFirstMora = 0;
        int groups = 0;
        for (size_t i = 0; i < list_.size(); ++i) {
            const TimingEntry& e = list_[i];
            if (isMoraCode(e.code) && i + 1 < list_.size()) {
                Mora m;
                m.start = t;
                m.consonant = e.code;
                m.vowelStart = t + e.value;
                m.end = m.vowelStart + list_[i + 1].value;
                morae_.push_back(m);
                t = m.end;
                ++i;
                continue;
            }
            if (isPhraseRecord(e.code)) {
                accentCommand(e, phraseFirstMora, groupFirstAccent, nextIsUnitEnd(i),
                              nextIsPause(i));
                phraseFirstMora = morae_.size();
                continue;
            }
            if (!isPauseRecord(e.code)) continue;
            if (e.value == 0 && !isUnitEndRecord(e.code)) continue;  // a phrase break only
            ++groups;
            const bool unitEnd = isUnitEndRecord(e.code);
            // Before a pause within the unit the voice lowers over the group's last mora.
            if (!unitEnd && morae_.size() > groupFirstMora) {
                Dip d;
                d.downStart = morae_.back().start;
                d.bottomStart = d.bottomEnd = d.upEnd = t;
                d.depth = toQ13(-pitch::kDipDepth * factor_);
                dips_.push_back(d);
            }
            phraseCommand(e.code, groupOpen, groupStart, t, groupFirstMora, groupFirstAccent,
                          unitEnd && groups == 1);
            t += e.value;
            groupStart = t;
            groupOpen = e.code == rec::kPh0   ? 0
                        : e.code == rec::kPh1 ? 1
                        : e.code == rec::kBp0 ? 2
                        : e.code == rec::kBp1 ? 3
                                              : 4;
            groupFirstMora = morae_.size();
            groupFirstAccent = accents_.size();
            phraseFirstMora = morae_.size();
            if (unitEnd) finalMovement(e.code);
        }
        render();
    }

    // Whether the phrase record at i is followed by a pause or the unit end (not by a mere
    // phrase break and more morae).
    bool nextIsPause(size_t i) const {
        for (size_t k = i + 1; k < list_.size(); ++k) {
            if (isPhraseRecord(list_[k].code)) continue;
            return isPauseRecord(list_[k].code) &&
                   (list_[k].value > 0 || isUnitEndRecord(list_[k].code));
        }
        return true;
    }

    bool nextIsUnitEnd(size_t i) const {
        for (size_t k = i + 1; k < list_.size(); ++k) {
            if (isPauseRecord(list_[k].code) && list_[k].value == 0 &&
                !isUnitEndRecord(list_[k].code)) {
                continue;
            }
            return isUnitEndRecord(list_[k].code);
        }
        return false;
    }

    void accentCommand(const TimingEntry& record, size_t firstMora, size_t groupFirstAccent,
                       bool beforeUnitEnd, bool beforePause) {
        const int k = static_cast<int>(morae_.size() - firstMora);
        if (k <= 0) return;
        int a = record.value >> 8;
        if (a > k) a = 0;
        // An accent on the last mora of a phrase of two or more morae is kept: its fall comes
        // at the phrase end, on what follows. Treating it as flat ran its high on into the
        // next phrase, which the voice's speech (and the language) drops.
        const bool lastMora = a > 1 && a == k;
        const Mora* m = &morae_[firstMora];
        const double e = 7.0 / s_.speed;
        const bool first = accents_.empty();
        const AccentCommand* previous = first ? nullptr : &accents_.back();
        const bool previousFlat = previous != nullptr && previous->accent == 0;

        double riseAnchor, fallAnchor;
        int riseKind, fallKind;
        const Mora& second = k >= 2 ? m[1] : m[0];
        if (a == 0) {
            riseAnchor = second.vowelStart;
            riseKind = kindOf(second.consonant);
            fallAnchor = m[k - 1].end;
            fallKind = 0;
        } else if (a == 1) {
            riseAnchor = (previousFlat && previous->morae >= 2) ? m[0].start : m[0].vowelStart;
            riseKind = kindOf(m[0].consonant);
            fallAnchor = second.vowelStart;
            fallKind = kindOf(second.consonant);
        } else {
            riseAnchor = second.vowelStart;
            riseKind = kindOf(second.consonant);
            fallAnchor = lastMora ? m[k - 1].end : m[a].vowelStart;
            fallKind = lastMora ? 0 : kindOf(m[a].consonant);
        }
        // Unless the accent is on the first mora, the voice rises through the second mora and
        // is up by the third, later than the shape offsets alone place the rise.
        if (a != 1) riseAnchor += e * pitch::kRiseDelayMs;
        // The voice falls later than the shape offsets alone place the fall: the high holds
        // through the accented mora (or the phrase's last) and drops into the next one.
        // Before a pause the voice does not carry an accent's high on: an accent on the last
        // mora falls within that mora, and other falls come sooner than inside a group.
        if (lastMora && beforePause) {
            fallAnchor = m[k - 1].vowelStart;
            fallKind = kindOf(m[k - 1].consonant);
        } else {
            fallAnchor +=
                e * ((beforePause && a > 0) ? pitch::kFallDelayBeforePauseMs : pitch::kFallDelayMs);
        }

        const int t = first ? 0 : beforeUnitEnd ? 2 : 1;
        const bool penultimate = a == k - 1;
        int riseClass, fallClass;
        if (a == 0) {
            riseClass = (first && k == 1) ? 13 : (first && k == 2) ? 12 : t;
        } else if (a == 1) {
            riseClass = t + 3;
        } else if (a == 2) {
            riseClass = t + 6;
        } else {
            riseClass = (t == 2 && !penultimate) ? 15 : t + 9;
        }
        fallClass = riseClass;
        if (first && beforeUnitEnd) {
            const int base = a == 0 ? 2 : a == 1 ? 5 : a == 2 ? 8 : (penultimate ? 11 : 15);
            fallClass = base;
        }
        const int16_t* rise = kAccentShapes[riseClass].times[riseKind];
        const int16_t* fall = kAccentShapes[fallClass].times[fallKind];
        const bool sameGroupBefore = accents_.size() > groupFirstAccent;
        const double c = (sameGroupBefore && previousFlat) ? -100 : 0;

        // The voice dips between accent phrases of a breath group, even after a phrase accented
        // on its last mora: each phrase starts low again.
        if (sameGroupBefore) {
            const Mora& last = morae_[previous->lastMora];
            Dip d;
            d.downStart = last.start;
            d.bottomStart = m[0].start;
            d.bottomEnd = m[0].vowelStart;
            d.upEnd =
                a == 1 ? m[0].vowelStart + pitch::kDipRecoverAccentedMs * e : second.vowelStart;
            d.depth = toQ13(-pitch::kDipDepth * factor_);
            if (d.upEnd > d.bottomEnd) dips_.push_back(d);
        }

        AccentCommand cmd;
        cmd.morae = k;
        cmd.accent = a;
        cmd.lastMora = firstMora + static_cast<size_t>(k) - 1;
        const double riseStart = riseAnchor + e * (rise[0] + c);
        const double riseEnd = riseAnchor + e * (rise[0] + rise[1]);
        const double fallStart = std::max(fallAnchor + e * fall[2], riseEnd);
        const double fallEnd = fallStart + e * fall[3];
        const double holdUntil = std::max(m[k - 1].end, fallEnd + 10);
        cmd.onset = toFrame(riseStart);
        cmd.riseEnd = toFrame(riseEnd);
        cmd.fallStart = toFrame(fallStart);
        cmd.fallEnd = toFrame(fallEnd);
        cmd.holdUntil = toFrame(holdUntil);
        cmd.riseEndMs = riseEnd;
        cmd.fallStartMs = fallStart;
        cmd.fallEndMs = fallEnd;
        const bool opened = (record.code & 1) != 0;
        const double h = opened ? ((a == 1 || a == 2) ? 1.75 : 1.5) : 1.0;
        cmd.peak =
            toQ13(accentKindFactor(record.code) * kAccentShapes[riseClass].height * factor_ * h);
        cmd.plateauEnd = cmd.peak;
        accents_.push_back(cmd);
    }

    void phraseCommand(uint8_t closing, int open, double groupStart, double groupEnd,
                       size_t firstMora, size_t firstAccent, bool onlyGroup) {
        const int J = static_cast<int>(morae_.size() - firstMora);
        if (J == 0) return;
        const double h = 7.0 / s_.speed;
        const pitch::PhraseShape& shape = kPhraseShapes[open];
        const double scale = J >= 4 ? h : 1.0;
        const double firstConsonant = morae_[firstMora].vowelStart - morae_[firstMora].start;
        double t = std::round(groupStart + firstConsonant + shape.onset * scale);
        double rise = std::round(shape.rise * scale);
        double H = t + rise;
        const double w = H + std::round(shape.hold * scale);
        double decayEnd = std::round(groupEnd);
        double D = decayEnd + std::round(shape.tail * scale);

        double A = plainFactor_ * shape.height;
        if (onlyGroup && J == 1) A *= 0.8;
        const double z = (closing == rec::kPh0 || closing == rec::kBp0) ? 0.1 : 0.0;

        // Sentence-level adjustment of units made of one breath group.
        if (s_.unitPauses == 1 && isUnitEndRecord(closing)) {
            if (closing == rec::kBp2) {
                A *= 0.8;
            } else if (closing != rec::kBp3 && !s_.lastUnit && !accents_.empty()) {
                const AccentCommand& last = accents_.back();
                const double n = last.morae;
                const bool early = last.accent == 1 || last.accent == 2;
                double T;
                if (s_.nextUnitPauses != s_.unitPauses) {
                    T = early ? 0.0535 * n + 0.4674 : 0.0583 * n + 0.3171;
                } else {
                    T = early ? 0.0241 * n + 0.6206 : 0.0428 * n + 0.4225;
                }
                A = std::max(std::min(T - last.peak / 8192.0, A), 0.75 * A);
            }
        }

        // After a pause the rise starts near the group start, from the base level: a breath
        // group starts low and rises to the phrase's height. (Starting it part-way up made
        // every group begin near its peak, which the voice's own speech never does.)
        const double startLevel = 0;
        if (open >= 2 && t < groupStart && rise > 0) {
            rise -= groupStart - t;
            t = groupStart;
            H = t + rise;
            // The voice holds its first mora low and reaches the phrase's height on the
            // second: the rise starts a little after the group start and peaks later.
            t += pitch::kPhraseRiseDelayMs * scale;
            H += pitch::kPhrasePeakDelayMs * scale;
        }
        const double limit = h * (closing == rec::kPh0 ? 0.0006 : 0.0008);
        if (decayEnd > w && (A - z) / (decayEnd - w) > limit) {
            decayEnd = w + (A - z) / limit;
            D = decayEnd + 100;
        }
        PhraseCommand cmd;
        // Integer division, toward zero as the times were meant.
        auto frame = [](double ms) { return static_cast<int>((ms + 4) / 8); };
        cmd.frames[0] = frame(t);
        cmd.frames[1] = frame(H);
        cmd.frames[2] = std::max(frame(w), cmd.frames[1]);
        cmd.frames[3] = frame(decayEnd);
        cmd.frames[4] = frame(D);
        const int groupEndFrame = frame(groupEnd);
        if (cmd.frames[3] <= cmd.frames[2]) {
            cmd.frames[3] = (cmd.frames[2] + groupEndFrame) / 2;
        }
        if (cmd.frames[3] - cmd.frames[2] < 51) {
            cmd.frames[3] = std::max(groupEndFrame, cmd.frames[2] + 1);
        }
        cmd.frames[4] = std::max(cmd.frames[4], cmd.frames[3]);
        cmd.levels[0] = toQ13(startLevel);
        cmd.levels[1] = cmd.levels[2] = toQ13(A);
        cmd.levels[3] = cmd.levels[4] = toQ13(z);
        phrases_.push_back(cmd);
        decline(cmd, firstAccent);
    }

    // Flat phrases of three or more morae fall slowly along their plateau.
    void decline(const PhraseCommand& p, size_t firstAccent) {
        const double C = p.frames[0] * 8.0 - 4, B = p.frames[1] * 8.0 - 4;
        const double Ap = p.levels[1] / 8192.0, w = p.levels[2] / 8192.0;
        auto phraseAt = [&](double ms) {
            if (ms < C || B == C) return Ap;
            return w + (Ap - w) * (B - ms) / (B - C);
        };
        for (size_t i = firstAccent; i < accents_.size(); ++i) {
            AccentCommand& a = accents_[i];
            const int k = a.morae;
            if (a.accent != 0 || k <= 2) continue;
            double v = k == 3 ? 0.0007 : k == 4 ? 0.0005 : k == 5 ? 0.0003 : 0.0002;
            const double D = a.riseEndMs;
            v += phraseAt(D) * 0.0001;
            v = std::min(v, k < 10 ? 0.001 - (k - 3) * 0.0001 : 0.0003);
            const double slope = B != C ? (w - Ap) / (B - C) : 0.0;
            const double E = (-v * s_.plainSpeed / 7.0 - slope) * (a.fallStartMs - D) * 8192.0;
            a.plateauEnd = a.peak + static_cast<int32_t>(std::lround(E));
            const double floor = -phraseAt(a.fallEndMs) * 8192.0;
            if (a.plateauEnd < floor) a.plateauEnd = static_cast<int32_t>(std::lround(floor));
        }
    }

    void finalMovement(uint8_t end) {
        if (morae_.empty()) return;
        const double h = 7.0 / s_.speed;
        const Mora& last = morae_.back();
        if (end == rec::kBp2) {
            final_.present = true;
            final_.start = toFrame(last.start);
            final_.length = std::max(1, toFrame(std::round(150 * h)));
            final_.height = toQ13(-0.1 * factor_);
        } else if (end == rec::kBp3 && !accents_.empty()) {
            const AccentCommand& a = accents_.back();
            int shape;
            if (a.morae == 1) {
                shape = a.accent != 0 ? 1 : 3;
            } else if (a.accent == 0 || (a.accent == a.morae)) {
                shape = a.morae == 2 ? 1 : 3;
            } else if (a.accent == a.morae - 1) {
                shape = 2;
            } else {
                shape = 0;
            }
            const double heights[4] = {0.7, 0.4, 0.8, 0.6};
            const double vowel = last.end - last.vowelStart;
            const double length = std::max(vowel, std::round(140 * h));
            final_.present = true;
            final_.start = toFrame(last.end - length);
            final_.length = std::max(1, toFrame(length));
            final_.height = toQ13(heights[shape] * factor_);
        }
    }

    void store(std::vector<int32_t>& tier, int f, int32_t v) const {
        if (f < 0 || f >= frames_) return;
        int32_t& slot = tier[static_cast<size_t>(f)];
        slot = std::max(slot, v);
    }

    // Linear move from (f0, v0) to (f1, v1), storing frames f0 + 1 .. f1.
    void line(std::vector<int32_t>& tier, int f0, int32_t v0, int f1, int32_t v1) const {
        if (f1 <= f0) {
            store(tier, f1, v1);
            return;
        }
        const int first = std::max(f0 + 1, -1), last = std::min(f1, frames_ - 1);
        for (int f = first; f <= last; ++f) {
            store(tier, f,
                  v0 + static_cast<int32_t>(static_cast<int64_t>(v1 - v0) * (f - f0) / (f1 - f0)));
        }
    }

    void render() {
        for (const PhraseCommand& p : phrases_) {
            line(phrase_, p.frames[0], p.levels[0], p.frames[1], p.levels[1]);
            for (int i = 1; i < 4; ++i) {
                line(phrase_, p.frames[i], p.levels[i], p.frames[i + 1], p.levels[i + 1]);
            }
        }
        for (const AccentCommand& a : accents_) {
            line(accent_, a.onset, a.start, a.riseEnd, a.peak);
            line(accent_, a.riseEnd, a.peak, a.fallStart, a.plateauEnd);
            // The fall is assigned, so the plateau of this phrase gives way to the fall.
            if (a.fallEnd > a.fallStart) {
                for (int f = std::max(a.fallStart + 1, 0); f <= std::min(a.fallEnd, frames_ - 1);
                     ++f) {
                    const int32_t v =
                        a.plateauEnd +
                        static_cast<int32_t>(static_cast<int64_t>(a.end - a.plateauEnd) *
                                             (f - a.fallStart) / (a.fallEnd - a.fallStart));
                    accent_[static_cast<size_t>(f)] = std::max(a.end, v);
                }
            }
            for (int f = a.fallEnd + 1; f <= a.holdUntil; ++f) store(accent_, f, a.end);
        }
        for (const Dip& d : dips_) {
            for (int f = std::max(0, toFrame(d.downStart)); f < frames_; ++f) {
                const double ms = f * 8.0;
                if (ms > d.upEnd) break;
                double x;
                if (ms < d.bottomStart) {
                    x = (ms - d.downStart) / std::max(1.0, d.bottomStart - d.downStart);
                } else if (ms <= d.bottomEnd) {
                    x = 1.0;
                } else {
                    x = (d.upEnd - ms) / std::max(1.0, d.upEnd - d.bottomEnd);
                }
                const int32_t v =
                    static_cast<int32_t>(std::lround(d.depth * std::clamp(x, 0.0, 1.0)));
                int32_t& slot = dip_[static_cast<size_t>(f)];
                slot = std::min(slot, v);
            }
        }
        if (final_.present) {
            for (int f = std::max(final_.start, 0); f < frames_; ++f) {
                const int into = f - final_.start;
                const int32_t v = into >= final_.length
                                      ? final_.height
                                      : static_cast<int32_t>(static_cast<int64_t>(final_.height) *
                                                             into / final_.length);
                accent_[static_cast<size_t>(f)] += v;
            }
        }
    }

    const std::vector<TimingEntry>& list_;
    const PitchSettings& s_;
    PitchTrack* out_;
    int frames_ = 1;
    double plainFactor_ = 1.0;
    double factor_ = 1.0;
    std::vector<Mora> morae_;
    std::vector<AccentCommand> accents_;
    std::vector<PhraseCommand> phrases_;
    FinalRamp final_;
    std::vector<Dip> dips_;
    std::vector<int32_t> phrase_, accent_, dip_;
};

}  // namespace

int32_t baseLevel(double frequency) {
    if (!(frequency > 0.0)) return 0;
    return static_cast<int32_t>(std::trunc((std::log(frequency) - 3.8) * 8192.0 + 0.5));
}

void buildPitchTrack(const TimingList& timing, const PitchSettings& settings, PitchTrack* out) {
    ContourBuilder(timing, settings, out).run();
}

}  // namespace kvx::wave::prosody
