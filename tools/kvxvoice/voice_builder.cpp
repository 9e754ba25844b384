#include "tools/kvxvoice/voice_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "tools/kvxvoice/phoneme_classes.h"
#include "tools/kvxvoice/pitch_marks.h"
#include "tools/kvxvoice/recording_script.h"

namespace kvx::tools::voice {
namespace {

namespace wd = kvx::tools::wavedic;

// A record's entry index is stored as uint8_t, both in the unit index and in PairSource.
constexpr size_t kMaxEntries = 255;
constexpr double kMarginSeconds = 0.05;        // kept around the speech of a recording
constexpr double kTimingSlackSeconds = 0.02;   // labels may end this far after the audio
constexpr double kTrailingAudioSeconds = 1.0;  // audio may run this far past the labels
// Unvoiced phonemes are cut into segments of about this length. At 16000 Hz that is 80 samples.
constexpr double kUnvoicedSegmentMs = 5;
// A relative limit, 0.2 meaning 20 %. It applies both to the median ratio of measured to given F0
// and to markDeviation.
constexpr double kMaxMarkDeviation = 0.2;
// With fewer frames where both the measured and the given F0 are voiced, the F0 comparison is
// skipped.
constexpr size_t kMinComparedFrames = 10;
// The synthesis's contour rises above its base level by its phrase and accent commands: on
// average speech sits about this factor above the base, so pitch level 3 is the recordings'
// F0 divided by it.
constexpr double kContourLift = 1.45;
// Vowel levels the synthesis normalises to (A I U E O); the recordings are scaled so that
// their vowels sit at these levels on average.
constexpr double kVowelTargets[6] = {0, 2470, 1775, 1700, 2000, 2200};

// A phoneme's class and its sample range [begin, end) in its recording, clamped to the audio
// length.
struct Span {
    int cls;
    size_t begin;
    size_t end;
};

// prepare's result for one recording: the spans, the kept sample range [keepBegin, keepEnd), the
// F0 track that pitch marking uses, and fallbackHz, the median F0 over the voiced phonemes.
struct Prepared {
    std::vector<Span> spans;
    size_t keepBegin = 0;
    size_t keepEnd = 0;
    F0Track f0;
    double fallbackHz = 0;
};

// Always returns false, so callers can write `return fail(...)`. The message names the recording
// and, when the text is known, its sentence.
bool fail(std::string* error, const Recording& rec, const std::string& message) {
    if (error) {
        *error = "recording " + rec.id;
        if (!rec.text.empty()) *error += " (\"" + rec.text + "\")";
        *error += ": " + message;
    }
    return false;
}

// Decides whether a final silence becomes kSentenceEnd. Empty text counts as a sentence end;
// otherwise the text must end in 。, ．, or '.'.
bool endsSentence(const std::string& text) {
    if (text.empty()) return true;
    for (const char* end : {"。", "．", "."}) {
        const std::string e = end;
        if (text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0) {
            return true;
        }
    }
    return false;
}

bool prepare(const Recording& rec, const VoiceOptions& options, Prepared* out, std::string* error) {
    // Checked first: every later conversion between seconds and samples uses options.sampleRate.
    if (rec.sampleRate != options.sampleRate) {
        return fail(error, rec,
                    "sample rate " + std::to_string(rec.sampleRate) + " Hz, not " +
                        std::to_string(options.sampleRate) + " Hz");
    }
    const double rate = options.sampleRate;
    const double audioSeconds = rec.samples.size() / rate;
    // Label times are in 100 ns units, so 23,500,000 means 2.35 s.
    const double labelSeconds = rec.phones.back().end / 1e7;
    // The labels may end at most 20 ms after the audio, and the audio may run at most 1 s past the
    // labels. Labels ending at 2.35 s over 2.30 s of audio fail.
    if (labelSeconds > audioSeconds + kTimingSlackSeconds ||
        labelSeconds + kTrailingAudioSeconds < audioSeconds) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer,
                      "the timing does not match the audio: the labels end at %.3f s, the "
                      "audio lasts %.3f s",
                      labelSeconds, audioSeconds);
        return fail(error, rec, buffer);
    }
    out->spans.clear();
    for (size_t i = 0; i < rec.phones.size(); ++i) {
        const Phone& phone = rec.phones[i];
        Span span;
        span.cls = phone.cls;
        if (i + 1 == rec.phones.size() && phone.cls == kSilence && endsSentence(rec.text)) {
            span.cls = kSentenceEnd;
        }
        // Converts 100 ns units to samples: 1,250,000 at 16000 Hz gives 2000. Clamping keeps
        // labels that end within the slack inside the audio.
        span.begin = std::min(rec.samples.size(),
                              static_cast<size_t>(std::llround(phone.start * rate / 1e7)));
        span.end =
            std::min(rec.samples.size(), static_cast<size_t>(std::llround(phone.end * rate / 1e7)));
        // A non-silent phoneme that rounds to nothing is an error; a silence is kept one sample
        // long.
        if (span.end <= span.begin) {
            if (kindOfClass(span.cls) != PhonemeKind::kSilence) {
                return fail(error, rec,
                            "phoneme " + std::to_string(i + 1) + " (" + phone.name +
                                ") is shorter than one sample");
            }
            span.end = span.begin + 1;  // a silence keeps a length
        }
        out->spans.push_back(span);
    }
    // Keep the speech and a margin around it.
    size_t first = rec.samples.size(), last = 0;
    bool voicedPhonemes = false;
    for (const Span& s : out->spans) {
        if (kindOfClass(s.cls) == PhonemeKind::kSilence) continue;
        first = std::min(first, s.begin);
        last = std::max(last, s.end);
        voicedPhonemes = voicedPhonemes || kindOfClass(s.cls) == PhonemeKind::kVoiced;
    }
    if (first >= last) return fail(error, rec, "no speech between the silences");
    // At 16000 Hz the margin is 800 samples on each side, limited by the audio's ends.
    const size_t margin = static_cast<size_t>(kMarginSeconds * rate);
    out->keepBegin = first > margin ? first - margin : 0;
    out->keepEnd = std::min(rec.samples.size(), last + margin);

    // Always measured, even when an F0 track is given, because the given track is compared with it
    // below.
    const F0Track measured = estimateF0(rec.samples, options.sampleRate);
    out->f0 = rec.f0.empty() ? measured : rec.f0;
    if (!rec.f0.empty()) {
        // The F0 given with the recording must be the audio's: compared with the audio's own
        // periodicity where both find voicing (the median, so that the tracker's occasional
        // octave slips do not count).
        std::vector<double> ratios;
        for (size_t f = 0; f < measured.hz.size(); ++f) {
            // The given track is sampled at each measured frame's time, f·periodMs/1000 seconds.
            const double given = rec.f0.at(f * measured.periodMs / 1000.0);
            if (given > 0 && measured.hz[f] > 0) ratios.push_back(measured.hz[f] / given);
        }
        if (ratios.size() >= kMinComparedFrames) {
            std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
            const double ratio = ratios[ratios.size() / 2];
            // A median ratio of 1.25 is 25 % off and fails; so does 0.5, a whole octave.
            if (std::abs(ratio - 1) > kMaxMarkDeviation) {
                char buffer[160];
                std::snprintf(buffer, sizeof buffer,
                              "the F0 given with it is %.0f %% off the audio's own",
                              std::abs(ratio - 1) * 100);
                return fail(error, rec, buffer);
            }
        }
    }
    std::vector<double> voiced;
    for (const Span& s : out->spans) {
        if (kindOfClass(s.cls) != PhonemeKind::kVoiced) continue;
        // Samples F0 every 10 ms: options.sampleRate/100 in integer samples, 160 at 16000 Hz.
        for (size_t at = s.begin; at < s.end; at += options.sampleRate / 100) {
            const double hz = out->f0.at(at / rate);
            if (hz > 0) voiced.push_back(hz);
        }
    }
    // Only a recording with voiced phonemes needs voicing. A recording of unvoiced phonemes and
    // silences falls back to a default instead.
    if (voicedPhonemes && voiced.empty()) return fail(error, rec, "no voicing found");
    if (!voiced.empty()) {
        std::nth_element(voiced.begin(), voiced.begin() + voiced.size() / 2, voiced.end());
        out->fallbackHz = voiced[voiced.size() / 2];
    } else {
        // Without voiced frames: level 3 lifted by kContourLift when a level is given, else 200
        // Hz.
        out->fallbackHz = options.level3Hz > 0 ? options.level3Hz * kContourLift : 200;
    }
    return true;
}

// Where a pair was recorded: the record's index in unitIndex and the left phoneme's entry within
// it.
struct PairSource {
    uint32_t record;
    uint8_t entry;
};

// Whether a pair has a cell in the selection tables. Any right class after a left class up to
// kGeminate goes to tableA; a consonant followed by kVowelA through kDevoicedU goes to tableB.
// Only such pairs are collected as sources.
bool tableCell(int left, int right) {
    if (left >= 0 && left <= kGeminate) return right >= 0 && right < kClassCount;
    return left >= kFirstConsonant && left <= kLastConsonant && right >= kVowelA &&
           right <= kDevoicedU;
}

// Classes that can stand in for a class that was never recorded in a pair.
std::vector<int> standIns(int cls) {
    // The voiced and devoiced forms of i and u, and the two silences, stand in for each other in
    // both directions.
    switch (cls) {
        case kNasalG:
            return {kG};
        case kNasalGy:
            return {kGy};
        case kDevoicedI:
            return {2};
        case kDevoicedU:
            return {3};
        case 2:
            return {kDevoicedI};
        case 3:
            return {kDevoicedU};
        case kSentenceEnd:
            return {kSilence};
        case kSilence:
            return {kSentenceEnd};
        case 33:
            return {28};  // h: the f of フ
        default:
            return {};
    }
}

// Last resorts for a pair that is neither recorded nor has a stand-in: the right class is
// replaced by the nearest sound, so the left phoneme keeps its own recording and the
// utterance goes on instead of failing for want of a unit.
std::vector<int> nearSounds(int cls) {
    // Only the right class is replaced. The candidates are tried in the listed order.
    switch (cls) {
        case 1:
            return {5, 4};  // a: o, e
        case 2:
            return {4, 6};  // i: e, devoiced i
        case 3:
            return {5, 7};  // u: o, devoiced u
        case 4:
            return {2, 1};  // e: i, a
        case 5:
            return {3, 1};  // o: u, a
        case 8:
            return {14, 16};  // N: n, m
        case 10:
            return {24, 11};  // r: d, ry
        case 11:
            return {10, 15};  // ry: r, ny
        case 12:
            return {3, 5};  // w: u, o
        case 13:
            return {2, 4};  // y: i, e
        case 15:
            return {14};  // ny: n
        case 17:
            return {16};  // my: m
        case 23:
            return {22};  // by: b
        case 25:
            return {24, 21};  // dy: d, j
        case 27:
            return {26};  // gy: g
        case 29:
            return {33, 35};  // hy: h, sh
        case 30:
            return {38};  // ky: k
        case 32:
            return {39};  // py: p
        case 28:
            return {33};  // f: h
        default:
            return {};
    }
}

std::string pairName(const ClassPair& p) {
    return std::string(className(p.first)) + "-" + className(p.second);
}

// The pairs the synthesis can ask for, in its own classes: the script's targets plus the
// nasal g forms and フ filed under h.
std::set<ClassPair> wantedPairs() {
    // Every pair with g or gy on either side is also wanted with the nasal form on that side, so
    // (g, a) adds (nasal g, a). f before u or devoiced u is also wanted with class 33 on the left.
    std::set<ClassPair> wanted = targetPairs();
    for (const ClassPair& p : targetPairs()) {
        auto variant = [&](int from, int to) {
            if (p.first == from) wanted.insert({to, p.second});
            if (p.second == from) wanted.insert({p.first, to});
        };
        variant(kG, kNasalG);
        variant(kGy, kNasalGy);
        if (p.first == 28 && (p.second == 3 || p.second == kDevoicedU)) {
            wanted.insert({33, p.second});
        }
    }
    return wanted;
}

}  // namespace

// All recordings are prepared before anything is written, because the gain and pitch level 3 need
// every recording. result is only touched from the voice setup on, so an early failure leaves it
// unchanged.
bool buildVoice(const std::vector<Recording>& recordings, const VoiceOptions& options,
                BuildResult* result, std::string* error,
                const std::function<void(size_t, size_t)>& progress) {
    if (recordings.empty()) {
        if (error) *error = "no recordings";
        return false;
    }
    std::vector<Prepared> prepared(recordings.size());
    // First pass: timing, voicing and the vowels' level.
    std::vector<double> ratios;
    for (size_t r = 0; r < recordings.size(); ++r) {
        if (!prepare(recordings[r], options, &prepared[r], error)) return false;
        for (const Span& s : prepared[r].spans) {
            if (!isVowelClass(s.cls)) continue;
            double sum = 0;
            for (size_t i = s.begin; i < s.end; ++i) {
                const double v = recordings[r].samples[i];
                sum += v * v;
            }
            // The vowel's RMS before scaling; its ratio to the class target is the gain that vowel
            // would need. A target of 2470 over an RMS of 1235 gives 2.0, and the median over all
            // vowels becomes the single gain.
            const double rms = std::sqrt(sum / static_cast<double>(s.end - s.begin));
            // Near-silent vowels are skipped so that they cannot give huge ratios.
            if (rms > 1) ratios.push_back(kVowelTargets[s.cls] / rms);
        }
    }
    double level3Hz = options.level3Hz;
    if (level3Hz <= 0) {
        std::vector<double> medians;
        for (const Prepared& p : prepared) medians.push_back(p.fallbackHz);
        std::nth_element(medians.begin(), medians.begin() + medians.size() / 2, medians.end());
        // With no level given, level 3 is the median of the recordings' median F0s, divided by the
        // contour lift. A median of 217.5 Hz gives 150 Hz.
        level3Hz = medians[medians.size() / 2] / kContourLift;
    }
    double gain = 1.0;
    if (!ratios.empty()) {
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        gain = ratios[ratios.size() / 2];
    }

    wd::WaveVoice& voice = result->voice;
    voice = wd::WaveVoice{};
    voice.voiceFlag = options.voiceFlag;
    voice.sampleRate = options.sampleRate;
    voice.sampleCoding = 0;
    voice.creationDate = options.creationDate;
    for (int level = 1; level <= 5; ++level) {
        // Levels are a quarter octave apart around level 3: at 150 Hz, level 1 ≈ 106.1 Hz and
        // level 5 ≈ 212.1 Hz. They are stored times 64 (150 Hz gives 9600) and capped at 65535.
        const double hz = level3Hz * std::pow(2.0, (level - 3) / 4.0);
        voice.pitchLevels[static_cast<size_t>(level - 1)] =
            static_cast<uint16_t>(std::lround(std::min(hz * 64, 65535.0)));
    }

    // Pitch marks of each voiced stretch (consecutive voiced phonemes), all on peaks of one
    // polarity: units from different recordings then join in phase.
    std::vector<std::vector<std::pair<size_t, size_t>>> stretchesOf(recordings.size());
    // For each span, the index of its voiced stretch, or SIZE_MAX for spans that are not voiced.
    std::vector<std::vector<size_t>> stretchIndex(recordings.size());
    double up = 0, down = 0;
    for (size_t r = 0; r < recordings.size(); ++r) {
        const Prepared& prep = prepared[r];
        auto& stretches = stretchesOf[r];
        std::vector<size_t>& stretchOf = stretchIndex[r];
        stretchOf.assign(prep.spans.size(), SIZE_MAX);
        for (size_t i = 0; i < prep.spans.size(); ++i) {
            const Span& s = prep.spans[i];
            if (kindOfClass(s.cls) != PhonemeKind::kVoiced) continue;
            // A voiced span joins the previous stretch only when the previous span was voiced and
            // ends exactly where this one begins.
            if (i > 0 && stretchOf[i - 1] != SIZE_MAX && prep.spans[i - 1].end == s.begin) {
                stretches.back().second = s.end;
            } else {
                stretches.push_back({s.begin, s.end});
            }
            stretchOf[i] = stretches.size() - 1;
        }
        // Peak heights accumulate over all recordings, so a single polarity is chosen for the
        // whole voice; a tie picks positive.
        addPeakHeights(recordings[r].samples, stretches, &up, &down);
    }
    const int polarity = up >= down ? 1 : -1;

    std::map<ClassPair, std::vector<PairSource>> sources;
    std::vector<std::vector<int>> recordClasses;
    size_t phonemeCount = 0;
    double seconds = 0;
    for (size_t r = 0; r < recordings.size(); ++r) {
        const Recording& rec = recordings[r];
        const Prepared& prep = prepared[r];
        const uint32_t rate = options.sampleRate;
        const auto& stretches = stretchesOf[r];
        const std::vector<size_t>& stretchOf = stretchIndex[r];
        // One mark list per stretch, in stretch order, so stretchOf indexes it directly.
        std::vector<std::vector<uint32_t>> marks;
        for (const auto& [begin, end] : stretches) {
            marks.push_back(
                findPitchMarks(rec.samples, rate, begin, end, prep.f0, prep.fallbackHz, polarity));
            if (marks.back().empty()) return fail(error, rec, "a voiced stretch has no period");
            if (!rec.f0.empty()) {
                const double deviation = markDeviation(marks.back(), rate, rec.f0);
                if (deviation > kMaxMarkDeviation) {
                    char buffer[160];
                    std::snprintf(buffer, sizeof buffer,
                                  "pitch marks at %.3f s differ from the given F0 by %.0f %%",
                                  static_cast<double>(begin) / rate, deviation * 100);
                    return fail(error, rec, buffer);
                }
            }
        }

        // The kept samples, scaled.
        const uint32_t base = static_cast<uint32_t>(voice.samples.size());
        auto global = [&](size_t at) {
            // Positions in the trimmed margins clamp to the first or last kept sample. With
            // keepBegin 1200 and base 50000, position 1000 maps to 50000 and 1300 to 50100.
            const size_t clamped = std::clamp(at, prep.keepBegin, prep.keepEnd - 1);
            return static_cast<uint32_t>(base + (clamped - prep.keepBegin));
        };
        for (size_t i = prep.keepBegin; i < prep.keepEnd; ++i) {
            const double v = std::round(rec.samples[i] * gain);
            voice.samples.push_back(static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)));
        }
        seconds += static_cast<double>(prep.keepEnd - prep.keepBegin) / rate;

        // One unit (segment list) per phoneme; records of at most 255 phonemes.
        std::vector<uint16_t> levels;
        std::vector<int> classes;
        // Closes the record holding the phonemes gathered so far. Its units are the last
        // classes.size() pushed: with 500 units and 3 classes they are 497 to 499. Neighbouring
        // entries with a table cell become sources of their pair, pointing at the left entry, so
        // pairs that straddle two records are never sources. The levels are stored alongside the
        // record.
        auto closeRecord = [&]() {
            if (classes.empty()) return;
            const uint32_t record = static_cast<uint32_t>(voice.unitIndex.size());
            voice.unitIndex.emplace_back();
            for (size_t e = 0; e < classes.size(); ++e) {
                const uint32_t unit =
                    static_cast<uint32_t>(voice.units.size() - classes.size() + e);
                voice.unitIndex.back().push_back({unit, static_cast<uint8_t>(classes[e])});
                if (e + 1 < classes.size() && tableCell(classes[e], classes[e + 1])) {
                    sources[{classes[e], classes[e + 1]}].push_back(
                        {record, static_cast<uint8_t>(e)});
                }
            }
            voice.valueLists.push_back(levels);
            recordClasses.push_back(classes);
            levels.clear();
            classes.clear();
        };
        for (size_t i = 0; i < prep.spans.size(); ++i) {
            const Span& s = prep.spans[i];
            wd::UnitSegments words;
            const size_t length = s.end - s.begin;
            switch (kindOfClass(s.cls)) {
                case PhonemeKind::kSilence:
                    words.push_back(
                        {wd::SegmentWord::kSilence, static_cast<uint32_t>(length), 0, {}});
                    break;
                case PhonemeKind::kUnvoiced: {
                    // Splits the span evenly into ceil(length/g) segments. At 16000 Hz, g = 80 and
                    // a length of 200 give 3 segments of 66, 67 and 67 samples. Each segment word
                    // holds its centre, as a voice position, and its length.
                    const size_t g = static_cast<size_t>(rate * kUnvoicedSegmentMs / 1000);
                    const size_t n = (length + g - 1) / g;
                    for (size_t k = 0; k < n; ++k) {
                        const size_t a = s.begin + k * length / n;
                        const size_t b = s.begin + (k + 1) * length / n;
                        const size_t len = b - a;
                        words.push_back({wd::SegmentWord::kUnvoiced,
                                         static_cast<uint32_t>(global(a) + len / 2),
                                         static_cast<int16_t>(len),
                                         {}});
                    }
                    break;
                }
                case PhonemeKind::kVoiced: {
                    // Marks lo..hi-1 are those inside [begin, end). The list is never empty here,
                    // since an empty stretch already failed.
                    const std::vector<uint32_t>& m = marks[stretchOf[i]];
                    size_t lo = static_cast<size_t>(std::lower_bound(m.begin(), m.end(), s.begin) -
                                                    m.begin());
                    size_t hi = static_cast<size_t>(std::lower_bound(m.begin(), m.end(), s.end) -
                                                    m.begin());
                    if (lo == hi) {  // shorter than a period: the mark nearest the middle
                        const size_t middle = (s.begin + s.end) / 2;
                        size_t best = 0;
                        for (size_t k = 1; k < m.size(); ++k) {
                            if (std::llabs(static_cast<long long>(m[k]) - (long long)middle) <
                                std::llabs(static_cast<long long>(m[best]) - (long long)middle)) {
                                best = k;
                            }
                        }
                        lo = best;
                        hi = best + 1;
                    }
                    const double fallbackPeriod = rate / prep.fallbackHz;
                    // Extrapolates one period past either end of the marks, using the nearest
                    // spacing or, with a single mark, the fallback period. Marks 1000 and 1160
                    // give 840 for index -1.
                    auto markAt = [&](long k) -> double {
                        if (k < 0) {
                            const double p = m.size() > 1 ? m[1] - m[0] : fallbackPeriod;
                            return m[0] - p;
                        }
                        if (static_cast<size_t>(k) >= m.size()) {
                            const size_t z = m.size() - 1;
                            const double p = m.size() > 1 ? m[z] - m[z - 1] : fallbackPeriod;
                            return m[z] + p;
                        }
                        return m[static_cast<size_t>(k)];
                    };
                    // Runs of up to 254 marks. Each run stores the period ending at each of its
                    // marks, plus the period after its last mark, measured between voice positions
                    // and at least 1.
                    for (size_t a = lo; a < hi; a += 254) {
                        const size_t b = std::min(hi, a + 254);  // marks a .. b-1
                        wd::SegmentWord run{wd::SegmentWord::kVoicedRun, global(m[a]), 0, {}};
                        for (size_t k = a; k <= b; ++k) {
                            const double from = markAt(static_cast<long>(k) - 1);
                            const double to = markAt(static_cast<long>(k));
                            const long period =
                                std::lround(static_cast<double>(
                                                global(static_cast<size_t>(std::max(0.0, to)))) -
                                            static_cast<double>(
                                                global(static_cast<size_t>(std::max(0.0, from)))));
                            run.periods.push_back(static_cast<uint16_t>(std::max(1L, period)));
                        }
                        words.push_back(run);
                    }
                    break;
                }
            }
            // Level is the RMS of the scaled samples, rounded and kept between 1 and 65535;
            // silences get 0.
            double sum = 0;
            for (size_t k = s.begin; k < s.end; ++k) {
                const double v = rec.samples[k] * gain;
                sum += v * v;
            }
            uint16_t level = 0;
            if (kindOfClass(s.cls) != PhonemeKind::kSilence) {
                const double rms = std::sqrt(sum / static_cast<double>(length));
                level = static_cast<uint16_t>(std::clamp(std::lround(rms), 1L, 65535L));
            }
            // Closes the record before it would exceed kMaxEntries phonemes.
            if (classes.size() == kMaxEntries) closeRecord();
            voice.units.push_back(words);
            classes.push_back(s.cls);
            levels.push_back(level);
            ++phonemeCount;
        }
        // Records never span two recordings.
        closeRecord();
        if (progress) progress(r + 1, recordings.size());
    }

    // Selection tables: group 0 is empty; every recorded pair gets a group, in pair order.
    wd::SelectionTables& tables = voice.tables;
    // Each pair's group number is the index in tableC where its end offset goes. Group g's
    // candidates are tableD/tableE from tableC[g-1] up to tableC[g], and group 0, ending at 0, is
    // empty.
    std::map<ClassPair, uint16_t> groupOf;
    tables.tableC.push_back(0);
    for (const auto& [pair, list] : sources) {
        // Keeps the first maxGroupMembers sources, which are in recording order.
        const size_t keep = std::min(list.size(), options.maxGroupMembers);
        for (size_t i = 0; i < keep; ++i) {
            tables.tableD.push_back(static_cast<uint16_t>(list[i].record));
            tables.tableE.push_back(list[i].entry);
        }
        groupOf[pair] = static_cast<uint16_t>(tables.tableC.size());
        tables.tableC.push_back(static_cast<uint32_t>(tables.tableD.size()));
    }
    if (tables.tableC.size() >= 0x4000) {
        if (error) *error = "too many phoneme pairs for the selection tables";
        return false;
    }
    const std::set<ClassPair> wanted = wantedPairs();
    std::vector<std::string> standInLines;
    std::vector<std::string> approximations;
    auto groupFor = [&](const ClassPair& pair) -> uint16_t {
        auto found = groupOf.find(pair);
        if (found != groupOf.end()) return found->second;
        std::vector<ClassPair> tries;
        for (int l : standIns(pair.first)) tries.push_back({l, pair.second});
        for (int r : standIns(pair.second)) tries.push_back({pair.first, r});
        for (int l : standIns(pair.first)) {
            for (int r : standIns(pair.second)) tries.push_back({l, r});
        }
        for (const ClassPair& t : tries) {
            found = groupOf.find(t);
            if (found != groupOf.end()) {
                if (wanted.count(pair))
                    standInLines.push_back(pairName(pair) + " <- " + pairName(t));
                return found->second;
            }
        }
        for (int r : nearSounds(pair.second)) {
            found = groupOf.find({pair.first, r});
            if (found != groupOf.end()) {
                if (wanted.count(pair)) {
                    approximations.push_back(pairName(pair) + " <- " + pairName({pair.first, r}));
                }
                return found->second;
            }
        }
        return 0;
    };
    // Both tables cover exactly the cells tableCell accepts: tableA for left classes up to
    // kGeminate, tableB for consonants before kVowelA through kDevoicedU.
    tables.tableA.assign(kGeminate + 1, {});
    for (int left = 0; left <= kGeminate; ++left) {
        for (int right = 0; right < kClassCount; ++right) {
            tables.tableA[static_cast<size_t>(left)][static_cast<size_t>(right)] =
                groupFor({left, right});
        }
    }
    tables.tableB.assign(kLastConsonant - kFirstConsonant + 1, {});
    for (int left = kFirstConsonant; left <= kLastConsonant; ++left) {
        for (int right = kVowelA; right <= kDevoicedU; ++right) {
            tables.tableB[static_cast<size_t>(left - kFirstConsonant)]
                         [static_cast<size_t>(right - kVowelA)] = groupFor({left, right});
        }
    }

    // The coverage report.
    std::vector<std::string> missing;
    size_t recorded = 0;
    for (const ClassPair& p : wanted) {
        if (groupOf.count(p)) {
            ++recorded;
            continue;
        }
        const bool inA = p.first <= kGeminate;
        const uint16_t g =
            inA ? tables.tableA[static_cast<size_t>(p.first)][static_cast<size_t>(p.second)]
                : tables.tableB[static_cast<size_t>(p.first - kFirstConsonant)]
                               [static_cast<size_t>(p.second - kVowelA)];
        if (g == 0) missing.push_back(pairName(p));
    }
    std::string& report = result->coverageReport;
    char line[400];
    std::snprintf(line, sizeof line,
                  "recordings %zu, phonemes %zu, %.1f s of speech, %zu samples at %u Hz\n"
                  "level gain %.3f, pitch level 3 at %.1f Hz\n"
                  "phoneme pairs wanted %zu: recorded %zu, by stand-in %zu, nearest sound %zu, "
                  "missing %zu\n",
                  recordings.size(), phonemeCount, seconds, voice.samples.size(),
                  options.sampleRate, gain, level3Hz, wanted.size(), recorded, standInLines.size(),
                  approximations.size(), missing.size());
    report = line;
    std::snprintf(line, sizeof line, "groups %zu, candidates %zu, unit records %zu\n",
                  tables.tableC.size(), tables.tableD.size(), voice.unitIndex.size());
    report += line;
    std::sort(standInLines.begin(), standInLines.end());
    report += "\nstand-ins (pair <- recorded pair used for it):\n";
    for (const std::string& s : standInLines) report += "  " + s + "\n";
    std::sort(approximations.begin(), approximations.end());
    report += "\nnot recorded, spoken with the nearest sound (pair <- recorded pair):\n";
    for (const std::string& s : approximations) report += "  " + s + "\n";
    report += "\nmissing (the synthesis finds no unit for these pairs):\n";
    for (const std::string& s : missing) report += "  " + s + "\n";
    result->missingPairs = missing.size();
    return true;
}

}  // namespace kvx::tools::voice
