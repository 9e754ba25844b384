#include "kvxwave/signal/unit_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kvxwave/prosody/element.h"
#include "kvxwave/signal/command_stream.h"
#include "kvxwave/signal/join_tables.h"
#include "kvxwave/signal/phoneme_class.h"

namespace kvx::wave::signal {
namespace {

// Bounds of the search, so a voice with huge candidate groups costs a bounded time per unit.
constexpr uint32_t kMaxGroupMembers = 48;
constexpr size_t kMaxSpan = 16;
constexpr size_t kMaxHalfSegments = 256;
constexpr int32_t kUnvoicedOverlap = 16;  // samples shared by neighbouring noise segments

int32_t lengthTerm(int n) {
    return 2 * (n - 28) * (28 - n);
}

int32_t joinScore(int32_t j1, int32_t j2) {
    if (j2 == 0) return j1;
    return j1 <= 0 ? j1 * 100 / j2 : j2 * (j1 / 100);
}

// Classes after which a geminate is heard as a silent closure.
bool geminateIsSilence(int next) {
    switch (next) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 8:  // A I U E O N
        case 10:
        case 12:
        case 13:
        case 14:
        case 17:  // r w y n mY
        case 21:
        case 23:
        case 24:
        case 25:
        case 27:  // j bY d dY gY
        case 29:
        case 30:
        case 31:
        case 32:
        case 36:  // hY kY t pY cH
        case 37:
        case 38:
        case 39:  // tS k p
            return true;
        default:
            return false;
    }
}

// The class whose recordings stand in for a class a voice may lack.
int standIn(int c) {
    switch (c) {
        case 18:
            return 26;  // ng: g
        case 19:
            return 27;  // ngy: gY
        case cls::kDevoicedI:
            return cls::kI;
        case cls::kDevoicedU:
            return cls::kU;
        case cls::kI:
            return cls::kDevoicedI;
        case cls::kU:
            return cls::kDevoicedU;
        case cls::kSentenceEnd:
            return cls::kSilence;
        case cls::kSilence:
            return cls::kSentenceEnd;
        default:
            return c;
    }
}

uint16_t vowelTarget(int c) {
    switch (c) {
        case cls::kA:
            return 2470;
        case cls::kI:
            return 1775;
        case cls::kU:
            return 1700;
        case cls::kE:
            return 2000;
        case cls::kO:
            return 2200;
        case cls::kNasal:
            return 1975;
        default:
            return 0;
    }
}

}  // namespace

void UnitSelector::buildPlan(const prosody::TimingList& timing, uint32_t rate) {
    plan_.clear();
    plan_.push_back({cls::kSilence, 0});
    int previousVowel = cls::kA;
    for (const prosody::TimingEntry& e : timing.entries) {
        if (prosody::isPhraseRecord(e.code) || e.code == prosody::cons::kPad) continue;
        if (prosody::isPauseRecord(e.code) && e.value == 0) continue;
        int c = phonemeClass(e.code, previousVowel);
        if (c < 0) continue;
        if (isVowelClass(c)) previousVowel = c;
        if (c == cls::kDevoicedI) previousVowel = cls::kI;
        if (c == cls::kDevoicedU) previousVowel = cls::kU;
        if (c == cls::kNasal) previousVowel = cls::kNasal;
        const auto samples =
            static_cast<uint32_t>(std::trunc(double(rate) * e.value / 1000.0 + 0.5));
        PlanRecord& last = plan_.back();
        const bool quiet = c == cls::kSilence || c == cls::kGeminate;
        const bool lastQuiet = last.cls == cls::kSilence || last.cls == cls::kGeminate;
        if (quiet && lastQuiet) {
            last.samples += samples;
            if (c == cls::kSilence) last.cls = cls::kSilence;
            continue;
        }
        if (plan_.size() >= prosody::kMaxTimingEntries) continue;
        plan_.push_back({c, samples});
    }
    const prosody::TimingEntry* lastEntry =
        timing.entries.empty() ? nullptr : &timing.entries.back();
    if (plan_.back().cls == cls::kSilence) {
        if (lastEntry != nullptr && lastEntry->code == prosody::rec::kBp2 && plan_.size() > 1) {
            plan_.back().cls = cls::kSentenceEnd;
        }
    } else {
        plan_.push_back({cls::kSilence, 0});
    }
}

int UnitSelector::recordedClass(const wavedic::WaveDictionaryLayout& d, uint32_t record,
                                int64_t entry) const {
    if (entry < 0 || entry >= d.unitEntryCount(record)) return kNoClass;
    uint32_t value = 0;
    if (!d.unitEntry(record, static_cast<uint32_t>(entry), &value)) return kNoClass;
    return static_cast<int>(value >> 26);
}

const std::vector<int>& UnitSelector::classIndex(const wavedic::WaveDictionaryLayout& d) {
    if (indexedDictionary_ != &d) {
        classIndex_.assign(kPhonemeClasses, -1);
        for (uint32_t r = 0; r < d.unitRecordCount(); ++r) {
            for (uint32_t e = 0; e < d.unitEntryCount(r); ++e) {
                const int c = recordedClass(d, r, e);
                if (c >= 0 && c < kPhonemeClasses && classIndex_[static_cast<size_t>(c)] < 0) {
                    classIndex_[static_cast<size_t>(c)] = static_cast<int>((r << 8) | e);
                }
            }
        }
        indexedDictionary_ = &d;
    }
    return classIndex_;
}

bool UnitSelector::addCandidatesOfGroup(const wavedic::WaveDictionaryLayout& d, uint32_t group,
                                        size_t j, bool* bad) {
    uint32_t begin = 0, end = 0;
    if (!d.candidateGroup(group, &begin, &end)) {
        *bad = true;
        return false;
    }
    bool any = false;
    end = std::min(end, begin + kMaxGroupMembers);
    for (uint32_t pos = begin; pos < end; ++pos) {
        uint16_t record = 0;
        uint8_t entry = 0;
        if (!d.candidate(pos, &record, &entry) || record >= d.unitRecordCount() ||
            uint32_t{entry} + 1 >= d.unitEntryCount(record)) {
            *bad = true;  // the tables name a unit that is not there
            return false;
        }
        auto same = [](int recorded, int wanted) {
            return recorded == wanted || (isSilenceClass(recorded) && isSilenceClass(wanted));
        };
        // The tables are trusted for the pair itself: a voice may name a close stand-in
        // (g for the nasal g, a voiced vowel for a devoiced one). Only the extension over
        // further phonemes compares classes.
        size_t span = 2;
        while (j + span < plan_.size() && span < kMaxSpan &&
               same(recordedClass(d, record, int64_t{entry} + static_cast<int64_t>(span)),
                    plan_[j + span].cls)) {
            ++span;
        }
        Candidate c;
        c.record = record;
        c.entry = entry;
        c.first = static_cast<uint16_t>(j);
        c.last = static_cast<uint16_t>(j + 1);
        candidates_.push_back(c);
        if (span > 2) {
            c.last = static_cast<uint16_t>(j + span - 1);
            candidates_.push_back(c);
        }
        any = true;
    }
    return any;
}

SelectionResult UnitSelector::findCandidates(const wavedic::WaveDictionaryLayout& d) {
    candidates_.clear();
    const size_t n = plan_.size();
    std::vector<bool> single(n, false);
    for (size_t j = 0; j + 1 < n; ++j) {
        int left = plan_[j].cls;
        const int right = plan_[j + 1].cls;
        if (left == cls::kSentenceEnd) left = cls::kSilence;
        uint16_t value = 0xFFFF;
        bool found = false;
        if (left <= cls::kGeminate) {
            found = d.tableA(static_cast<uint32_t>(left), static_cast<uint32_t>(right), &value);
        } else if (left <= cls::kLastConsonant && right >= cls::kA && right <= cls::kDevoicedU) {
            found = d.tableB(static_cast<uint32_t>(left - cls::kFirstConsonant),
                             static_cast<uint32_t>(right - 1), &value);
        }
        bool any = false;
        if (found && value < 0x4000) {
            bool bad = false;
            any = addCandidatesOfGroup(d, value, j, &bad);
            if (bad) return SelectionResult::kBadUnit;
        }
        if (!any) single[j] = single[j + 1] = true;
    }
    // Pairs no recording holds: single phonemes of any recording of their class.
    const std::vector<int>& index = classIndex(d);
    for (size_t j = 0; j < n; ++j) {
        if (!single[j] && n > 1) continue;
        int at = index[static_cast<size_t>(plan_[j].cls)];
        if (at < 0) at = index[static_cast<size_t>(standIn(plan_[j].cls))];
        if (at < 0) return SelectionResult::kNoPath;
        Candidate c;
        c.record = static_cast<uint32_t>(at) >> 8;
        c.entry = static_cast<uint32_t>(at) & 0xFF;
        c.first = c.last = static_cast<uint16_t>(j);
        candidates_.push_back(c);
    }
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Candidate& a, const Candidate& b) {
                         return a.first != b.first ? a.first < b.first : a.last < b.last;
                     });
    return SelectionResult::kOk;
}

void UnitSelector::score(const wavedic::WaveDictionaryLayout& d) {
    const size_t n = plan_.size();
    byLast_.resize(n);
    for (auto& list : byLast_) list.clear();
    for (size_t i = 0; i < candidates_.size(); ++i) {
        byLast_[candidates_[i].last].push_back(static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < candidates_.size(); ++i) {
        Candidate& c = candidates_[i];
        const int32_t own = 50 * lengthTerm(c.last - c.first);
        if (c.first == 0) {
            c.score = own;
            c.reached = true;
            continue;
        }
        const int wantedLeft = plan_[c.first - 1u].cls;
        const int candLeft = recordedClass(d, c.record, int64_t{c.entry} - 1);
        auto consider = [&](int32_t p, bool inside) {
            const Candidate& pred = candidates_[static_cast<size_t>(p)];
            if (!pred.reached || static_cast<size_t>(p) == i) return;
            if (inside && pred.first >= c.first) return;
            const int64_t predLastEntry = int64_t{pred.entry} + (pred.last - pred.first);
            const int predRight = recordedClass(d, pred.record, predLastEntry + 1);
            int32_t dScore;
            if (inside) {
                const int x = plan_[c.first].cls;
                dScore = joinScore(insideJoinScore(x), joinWeight(x, x));
            } else {
                const int32_t j1 = contextScore(candLeft, wantedLeft) +
                                   contextScore(predRight, plan_[c.first].cls);
                dScore = joinScore(j1, joinWeight(wantedLeft, plan_[c.first].cls));
            }
            if (predRight == cls::kGeminate) dScore -= 1000;
            const int64_t total = pred.score + 50 * int64_t{dScore} + own;
            if (!c.reached || total > c.score) {
                c.score = total;
                c.back = p;
                c.reached = true;
            }
        };
        for (int32_t p : byLast_[c.first - 1u]) consider(p, false);
        for (int32_t p : byLast_[c.first]) consider(p, true);
    }
}

bool UnitSelector::takeHalf(const wavedic::WaveDictionaryLayout& d, uint32_t record, uint32_t entry,
                            int side, Half* half) {
    uint32_t value = 0;
    if (!d.unitEntry(record, entry, &value) || !d.segmentList(value, &scratch_)) return false;
    half->present = true;
    half->record = record;
    half->entry = entry;
    half->segments.clear();
    half->offsets.clear();
    half->length = 0;
    half->gain = 1024;
    // The phoneme's sounding span, split in the middle.
    int64_t spanStart = INT64_MAX, spanEnd = INT64_MIN;
    for (const wavedic::Segment& s : scratch_) {
        if (s.kind == 'Q' || s.position < s.left || s.left < 0 || s.right < 0) continue;
        spanStart = std::min<int64_t>(spanStart, int64_t{s.position} - s.left);
        spanEnd = std::max<int64_t>(spanEnd, int64_t{s.position} + s.right);
    }
    if (spanStart >= spanEnd) return true;  // silence only
    const int64_t mid = (spanStart + spanEnd) / 2;
    const int64_t from = side == 0 ? spanStart : mid;
    const int64_t to = side == 0 ? mid : spanEnd;
    for (const wavedic::Segment& s : scratch_) {
        if (s.kind == 'Q' || s.position < s.left || s.left < 0 || s.right < 0) continue;
        if ((s.position < mid) != (side == 0)) continue;
        if (half->segments.size() >= kMaxHalfSegments) break;
        half->segments.push_back(s);
        half->offsets.push_back(static_cast<int32_t>(s.position - from));
    }
    half->length = static_cast<int32_t>(to - from);

    // Power normalisation of vowels, N and devoiced vowels by the recorded level.
    const int c = static_cast<int>(value >> 26);
    uint16_t level = 0;
    const uint32_t count = d.valueListLength(record);
    if (count > 0) d.value(record, std::min(entry, count - 1), &level);
    if (level > 0) {
        double gain = 1.0;
        if (vowelTarget(c) != 0) {
            gain = std::min(2.0, double(vowelTarget(c)) / level);
        } else if (c == cls::kDevoicedI || c == cls::kDevoicedU) {
            gain = level >= 400 ? 400.0 / level : 1.0;
        }
        half->gain = static_cast<uint16_t>(std::lround(gain * 1024));
    }
    return true;
}

SelectionResult UnitSelector::fillHalves(const wavedic::WaveDictionaryLayout& d) {
    const size_t n = plan_.size();
    halves_.resize(2 * n);
    for (Half& h : halves_) h.present = false;
    int32_t best = -1;
    for (int32_t i : byLast_[n - 1]) {
        const Candidate& c = candidates_[static_cast<size_t>(i)];
        if (c.reached && (best < 0 || c.score > candidates_[static_cast<size_t>(best)].score)) {
            best = i;
        }
    }
    if (best < 0) return SelectionResult::kNoPath;
    int32_t next = -1;
    for (int32_t i = best; i >= 0; i = candidates_[static_cast<size_t>(i)].back) {
        const Candidate& c = candidates_[static_cast<size_t>(i)];
        const Candidate* prev = c.back >= 0 ? &candidates_[static_cast<size_t>(c.back)] : nullptr;
        const bool insideBefore = prev != nullptr && prev->last == c.first;
        const bool insideAfter =
            next >= 0 && candidates_[static_cast<size_t>(next)].first == c.last;
        for (uint32_t pos = c.first; pos <= c.last; ++pos) {
            const uint32_t entry = c.entry + (pos - c.first);
            if (pos > c.first || !insideBefore) {
                if (!takeHalf(d, c.record, entry, 0, &halves_[2 * pos])) {
                    return SelectionResult::kBadUnit;
                }
            }
            if (pos < c.last || !insideAfter) {
                if (!takeHalf(d, c.record, entry, 1, &halves_[2 * pos + 1])) {
                    return SelectionResult::kBadUnit;
                }
            }
        }
        next = i;
    }
    return SelectionResult::kOk;
}

void UnitSelector::write(const std::vector<uint16_t>& frequency, uint32_t rate,
                         std::vector<uint8_t>* out) {
    CommandWriter w(out);
    uint64_t t = 0;       // output time in samples, where the last mark stands
    uint64_t target = 0;  // where the current record should end
    auto periodAt = [&](uint64_t at) -> uint32_t {
        size_t frame = static_cast<size_t>(at * 125 / rate);
        if (frequency.empty()) return rate / 120;
        if (frame >= frequency.size()) frame = frequency.size() - 1;
        const uint32_t f0 = std::max<uint32_t>(frequency[frame], 40);
        return std::max<uint32_t>(1, rate / f0);
    };
    auto silence = [&](uint64_t samples) {
        while (samples > 0) {
            const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(samples, 65535));
            const uint32_t f = periodAt(t), h = periodAt(t + chunk);
            if (chunk > f + h) {
                w.marker(static_cast<uint16_t>(f));
                w.silence(static_cast<uint16_t>(chunk - f - h));
                w.marker(static_cast<uint16_t>(h));
            } else {
                w.silence(static_cast<uint16_t>(chunk));
            }
            t += chunk;
            samples -= chunk;
        }
    };
    auto sounding = [&](size_t j) -> const Half* {  // first half with segments, if it sounds
        const PlanRecord& r = plan_[j];
        const bool closure =
            r.cls == cls::kGeminate && j + 1 < plan_.size() && geminateIsSilence(plan_[j + 1].cls);
        if (isSilenceClass(r.cls) || closure) return nullptr;
        for (int side = 0; side < 2; ++side) {
            const Half& h = halves_[2 * j + static_cast<size_t>(side)];
            if (h.present && !h.segments.empty()) return &h;
        }
        return nullptr;
    };
    auto lastHalf = [&](size_t j) -> const Half* {
        const Half& b = halves_[2 * j + 1];
        if (b.present && !b.segments.empty()) return &b;
        return sounding(j);
    };
    // Halves that follow each other in one recording need no cross-fade.
    auto continuous = [](const Half& x, const Half& y) {
        return x.record == y.record && (y.entry == x.entry || y.entry == x.entry + 1);
    };
    for (size_t j = 0; j < plan_.size(); ++j) {
        const PlanRecord& r = plan_[j];
        target += r.samples;
        if (target <= t) continue;
        const Half& a = halves_[2 * j];
        const Half& b = halves_[2 * j + 1];
        const size_t count =
            (a.present ? a.segments.size() : 0) + (b.present ? b.segments.size() : 0);
        if (sounding(j) == nullptr || count == 0) {
            silence(target - t);
            continue;
        }
        // The record's segments on its recorded time line, scaled to the target length.
        const int32_t aLength = a.present ? a.length : 0;
        const double recorded = aLength + (b.present ? b.length : 0);
        const double goal = double(target - t);
        const double ratio = std::max(goal / std::max(recorded, 1.0), 0.1);
        const uint64_t start = t;
        size_t pick = 0;  // segments are in time order, so the nearest only moves forward
        size_t lastPick = SIZE_MAX;  // the nearest segment of the command written before
        uint32_t scramble = static_cast<uint32_t>(j) * 2654435761u + 1u;
        auto segmentAt = [&](size_t k, const wavedic::Segment** s, uint16_t* gain, double* offset) {
            if (a.present && k < a.segments.size()) {
                *s = &a.segments[k];
                *gain = a.gain;
                *offset = a.offsets[k];
            } else {
                const size_t kb = k - (a.present ? a.segments.size() : 0);
                *s = &b.segments[kb];
                *gain = b.gain;
                *offset = double(aLength) + b.offsets[kb];
            }
        };
        // Two voiced halves from different recordings are cross-faded over up to 20 ms
        // around the point where they meet.
        const double boundary = aLength * ratio;
        const double fadeHalf = std::min({0.010 * rate, boundary / 2, (goal - boundary) / 2});
        bool joinPending = a.present && b.present && !continuous(a, b) && !a.segments.empty() &&
                           !b.segments.empty() && a.segments.back().kind == 'W' &&
                           b.segments.front().kind == 'W' && fadeHalf >= 0.002 * rate;
        // The same at the end of the record when the next one starts in another recording.
        const Half* last = lastHalf(j);
        const Half* following = j + 1 < plan_.size() ? sounding(j + 1) : nullptr;
        const double fadeOut = std::min(0.010 * rate, goal / 4);
        const double fadeIn =
            following != nullptr ? std::min(0.010 * rate, plan_[j + 1].samples / 4.0) : 0.0;
        const bool endJoin = last != nullptr && following != nullptr &&
                             !continuous(*last, *following) && last->segments.back().kind == 'W' &&
                             following->segments.front().kind == 'W' && fadeOut >= 0.002 * rate;
        bool written = false;
        while (t < target) {
            if (endJoin && double(t - start) >= goal - fadeOut) {
                // The region runs on into the next record, which is faded in.
                joinPeriods_.clear();
                uint64_t u = t;
                while (double(u) < double(target) + fadeIn &&
                       joinPeriods_.size() < command::kJoinPeriods) {
                    const uint32_t p = std::min<uint32_t>(periodAt(u), 65535);
                    joinPeriods_.push_back(static_cast<uint16_t>(p));
                    u += p;
                }
                const wavedic::Segment& seg = last->segments.back();
                SegmentCommand c;
                c.code = command::kJoin;
                c.gain = last->gain;
                c.position = 2u * static_cast<uint32_t>(seg.position - seg.left);
                c.left = static_cast<uint16_t>(seg.left);
                c.right = static_cast<uint16_t>(seg.right);
                w.join(c, joinPeriods_);
                t = u;
                break;
            }
            if (joinPending && double(t - start) >= boundary - fadeHalf) {
                joinPending = false;
                joinPeriods_.clear();
                uint64_t u = t;
                while (double(u - start) < boundary + fadeHalf && u < target &&
                       joinPeriods_.size() < command::kJoinPeriods) {
                    const uint32_t p = std::min<uint32_t>(periodAt(u), 65535);
                    joinPeriods_.push_back(static_cast<uint16_t>(p));
                    u += p;
                }
                const wavedic::Segment& last = a.segments.back();
                SegmentCommand c;
                c.code = command::kJoin;
                c.gain = a.gain;
                c.position = 2u * static_cast<uint32_t>(last.position - last.left);
                c.left = static_cast<uint16_t>(last.left);
                c.right = static_cast<uint16_t>(last.right);
                w.join(c, joinPeriods_);
                t = u;
                written = true;
                pick = a.segments.size();  // the later half follows and is faded in
                continue;
            }
            const double recordedAt = double(t - start) / ratio;
            const wavedic::Segment* s = nullptr;
            uint16_t gain = 1024;
            double offset = 0;
            segmentAt(pick, &s, &gain, &offset);
            while (pick + 1 < count) {
                const wavedic::Segment* ns = nullptr;
                uint16_t ng = 0;
                double no = 0;
                segmentAt(pick + 1, &ns, &ng, &no);
                if (std::fabs(no - recordedAt) > std::fabs(offset - recordedAt)) break;
                ++pick;
                s = ns;
                gain = ng;
                offset = no;
            }
            uint32_t step = s->kind == 'W' ? periodAt(t)
                                           : static_cast<uint32_t>(std::max<int32_t>(
                                                 1, s->left + s->right - kUnvoicedOverlap));
            // A stretched voiceless sound repeats one noise segment; at a fixed step the
            // repetition buzzes at that rate, so repeats come at steps that vary (shorter
            // only, so the noise never gaps; the same for the same input).
            if (s->kind != 'W' && s->kind != 'P' && pick == lastPick && step > 4) {
                scramble = scramble * 1664525u + 1013904223u;
                step -= (scramble >> 16) % (step * 3 / 10 + 1);
            }
            lastPick = pick;
            const uint64_t shortfall = target - t;
            if (written && t + step > target && t + step - target > shortfall) break;
            SegmentCommand c;
            c.code = s->kind == 'W'   ? command::kVoiced
                     : s->kind == 'P' ? command::kPulse
                                      : command::kUnvoiced;
            c.gain = gain;
            c.position = 2u * static_cast<uint32_t>(s->position - s->left);
            c.left = static_cast<uint16_t>(s->left);
            c.right = static_cast<uint16_t>(s->right);
            c.period = static_cast<uint16_t>(std::min<uint32_t>(step, 65535));
            w.segment(c);
            t += c.period;
            written = true;
        }
    }
    w.end();
}

SelectionResult UnitSelector::select(const prosody::TimingList& timing,
                                     const std::vector<uint16_t>& frequency, uint32_t sampleRate,
                                     const wavedic::WaveDictionaryLayout& dictionary,
                                     std::vector<uint8_t>* stream) {
    stream->clear();
    buildPlan(timing, sampleRate);
    if (std::all_of(plan_.begin(), plan_.end(),
                    [](const PlanRecord& r) { return isSilenceClass(r.cls); })) {
        // Nothing but pauses: no recording is needed.
        halves_.assign(2 * plan_.size(), Half());
        write(frequency, sampleRate, stream);
        return SelectionResult::kOk;
    }
    SelectionResult result = findCandidates(dictionary);
    if (result != SelectionResult::kOk) return result;
    score(dictionary);
    result = fillHalves(dictionary);
    if (result != SelectionResult::kOk) return result;
    write(frequency, sampleRate, stream);
    return SelectionResult::kOk;
}

}  // namespace kvx::wave::signal
