#include "tools/kvxvoice/recording_script.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "tools/kvxvoice/phoneme_classes.h"

namespace kvx::tools::voice {
namespace {

// A mora as written and as spoken: its consonant class (-1 for none) and vowel class.
struct Mora {
    const char* kana;
    int consonant;
    int vowel;
};

enum : int {
    A = 1,
    I = 2,
    U = 3,
    E = 4,
    O = 5,
    NN = 8,
    Q = 9,
    r = 10,
    ry,
    w,
    y,
    n,
    ny,
    m,
    my,
    ng,
    ngy,
    z,
    j,
    b,
    by,
    d,
    dy,
    g,
    gy,
    f,
    hy,
    ky,
    t,
    py,
    h,
    s,
    sh,
    ch,
    ts,
    k,
    p,
};

// The morae the script is written with, with the classes the recording's labels give them.
// フ is recorded as f + u (the synthesis files it under h; the tables map one onto the
// other). The nasal g is not in the source voice.
constexpr Mora kMorae[] = {
    {"ア", -1, A},   {"イ", -1, I},   {"ウ", -1, U},   {"エ", -1, E},   {"オ", -1, O},
    {"カ", k, A},    {"キ", k, I},    {"ク", k, U},    {"ケ", k, E},    {"コ", k, O},
    {"ガ", g, A},    {"ギ", g, I},    {"グ", g, U},    {"ゲ", g, E},    {"ゴ", g, O},
    {"サ", s, A},    {"シ", sh, I},   {"ス", s, U},    {"セ", s, E},    {"ソ", s, O},
    {"ザ", z, A},    {"ジ", j, I},    {"ズ", z, U},    {"ゼ", z, E},    {"ゾ", z, O},
    {"タ", t, A},    {"チ", ch, I},   {"ツ", ts, U},   {"テ", t, E},    {"ト", t, O},
    {"ダ", d, A},    {"デ", d, E},    {"ド", d, O},    {"ナ", n, A},    {"ニ", n, I},
    {"ヌ", n, U},    {"ネ", n, E},    {"ノ", n, O},    {"ハ", h, A},    {"ヒ", h, I},
    {"フ", f, U},    {"ヘ", h, E},    {"ホ", h, O},    {"バ", b, A},    {"ビ", b, I},
    {"ブ", b, U},    {"ベ", b, E},    {"ボ", b, O},    {"パ", p, A},    {"ピ", p, I},
    {"プ", p, U},    {"ペ", p, E},    {"ポ", p, O},    {"マ", m, A},    {"ミ", m, I},
    {"ム", m, U},    {"メ", m, E},    {"モ", m, O},    {"ヤ", y, A},    {"ユ", y, U},
    {"ヨ", y, O},    {"ラ", r, A},    {"リ", r, I},    {"ル", r, U},    {"レ", r, E},
    {"ロ", r, O},    {"ワ", w, A},    {"キャ", ky, A}, {"キュ", ky, U}, {"キョ", ky, O},
    {"ギャ", gy, A}, {"ギュ", gy, U}, {"ギョ", gy, O}, {"シャ", sh, A}, {"シュ", sh, U},
    {"ショ", sh, O}, {"シェ", sh, E}, {"ジャ", j, A},  {"ジュ", j, U},  {"ジョ", j, O},
    {"ジェ", j, E},  {"チャ", ch, A}, {"チュ", ch, U}, {"チョ", ch, O}, {"チェ", ch, E},
    {"ニャ", ny, A}, {"ニュ", ny, U}, {"ニョ", ny, O}, {"ヒャ", hy, A}, {"ヒュ", hy, U},
    {"ヒョ", hy, O}, {"ビャ", by, A}, {"ビュ", by, U}, {"ビョ", by, O}, {"ピャ", py, A},
    {"ピュ", py, U}, {"ピョ", py, O}, {"ミャ", my, A}, {"ミュ", my, U}, {"ミョ", my, O},
    {"リャ", ry, A}, {"リュ", ry, U}, {"リョ", ry, O}, {"ティ", t, I},  {"ディ", d, I},
    {"トゥ", t, U},  {"ドゥ", d, U},  {"デュ", dy, U}, {"ファ", f, A},  {"フィ", f, I},
    {"フェ", f, E},  {"フォ", f, O},  {"ツァ", ts, A}, {"ツェ", ts, E}, {"ツォ", ts, O},
    {"ウィ", w, I},  {"ウェ", w, E},  {"ウォ", w, O},  {"ン", -1, NN},  {"ッ", -1, Q},
};
constexpr size_t kMoraCount = sizeof kMorae / sizeof kMorae[0];
constexpr size_t kPhraseMorae = 8;

bool voiceless(int consonant) {
    return consonant >= f && consonant <= p;
}

int firstClass(const Mora& mora) {
    return mora.consonant >= 0 ? mora.consonant : mora.vowel;
}

// The classes a run of morae is spoken with: i and u between voiceless consonants (or
// before the end after a voiceless consonant) are devoiced, as the renderer does.
std::vector<int> speak(const std::vector<size_t>& morae, bool sentenceEnd) {
    std::vector<int> out{kSilence};
    for (size_t i = 0; i < morae.size(); ++i) {
        const Mora& mora = kMorae[morae[i]];
        int vowel = mora.vowel;
        if ((vowel == I || vowel == U) && voiceless(mora.consonant)) {
            const bool nextVoiceless =
                i + 1 < morae.size() && voiceless(kMorae[morae[i + 1]].consonant);
            // A sentence-final す or つ after a voiceless consonant is devoiced too (です。).
            const bool finalSu = i + 1 == morae.size() && sentenceEnd && vowel == U;
            if (nextVoiceless || finalSu) vowel = vowel == I ? kDevoicedI : kDevoicedU;
        }
        if (mora.consonant >= 0) out.push_back(mora.consonant);
        out.push_back(vowel);
    }
    out.push_back(sentenceEnd ? kSentenceEnd : kSilence);
    return out;
}

// Whether a mora may follow another in a phrase (nullptr: at the phrase start).
bool mayFollow(const Mora* before, const Mora& mora) {
    if (!before) return mora.vowel != NN && mora.vowel != Q;
    if (before->vowel == Q) return mora.consonant >= 0 && voiceless(mora.consonant);
    if (before->vowel == NN) return mora.vowel != NN && mora.vowel != Q;
    return true;
}

using OpenPairs = std::vector<bool>;  // kClassCount x kClassCount

bool isOpen(const OpenPairs& open, int left, int right) {
    return open[static_cast<size_t>(left * kClassCount + right)];
}

// Open pairs among classes[from ..], each counted once.
size_t countNew(const std::vector<int>& classes, const OpenPairs& open, size_t from = 0) {
    size_t count = 0;
    std::vector<ClassPair> seen;
    for (size_t i = from; i + 1 < classes.size(); ++i) {
        const ClassPair pair{classes[i], classes[i + 1]};
        if (!isOpen(open, pair.first, pair.second)) continue;
        if (std::find(seen.begin(), seen.end(), pair) != seen.end()) continue;
        seen.push_back(pair);
        ++count;
    }
    return count;
}

void addPass(std::vector<ScriptLine>* lines, size_t maxLines);

}  // namespace

const std::set<ClassPair>& targetPairs() {
    static const std::set<ClassPair> pairs = [] {
        std::set<ClassPair> all;
        for (size_t a = 0; a < kMoraCount; ++a) {
            const Mora& ma = kMorae[a];
            if (mayFollow(nullptr, ma)) all.insert({kSilence, firstClass(ma)});
            for (bool devoiced : {false, true}) {
                int vowel = ma.vowel;
                if (devoiced) {
                    if (!voiceless(ma.consonant) || (vowel != I && vowel != U)) continue;
                    vowel = vowel == I ? kDevoicedI : kDevoicedU;
                }
                if (ma.consonant >= 0) all.insert({ma.consonant, vowel});
                if (ma.vowel != Q) {
                    // Devoiced vowels end phrases only in sentence-final す and つ.
                    if (!devoiced || vowel == kDevoicedU) {
                        all.insert({vowel, kSilence});
                        all.insert({vowel, kSentenceEnd});
                    }
                }
                for (size_t b = 0; b < kMoraCount; ++b) {
                    const Mora& mb = kMorae[b];
                    if (!mayFollow(&ma, mb)) continue;
                    if (devoiced && !voiceless(mb.consonant)) continue;
                    all.insert({vowel, firstClass(mb)});
                }
            }
        }
        return all;
    }();
    return pairs;
}

std::vector<ScriptLine> makeRecordingScript(size_t passes, size_t maxLines) {
    std::vector<ScriptLine> lines;
    for (size_t pass = 0; pass < passes; ++pass) {
        addPass(&lines, maxLines);
    }
    return lines;
}

namespace {

// One phrase of kPhraseMorae morae chosen greedily for the open pairs. `rotation` sets the
// order in which candidates are tried, and so which of equally good morae wins.
std::vector<size_t> greedyPhrase(const OpenPairs& open, size_t rotation, bool sentenceEnd) {
    std::vector<size_t> morae;
    for (size_t step = 0; step < kPhraseMorae; ++step) {
        // Each mora is chosen with one mora of look-ahead, so that pairs reached only
        // through a mora that covers nothing new itself (ン, ッ) are found too. Only the
        // pairs from the previous mora on can change, so only they are counted.
        const size_t spokenSoFar = speak(morae, false).size();
        const size_t from = spokenSoFar > 4 ? spokenSoFar - 4 : 0;
        size_t best = kMoraCount;
        size_t bestGain = 0;
        size_t bestNow = 0;
        for (size_t k = 0; k < kMoraCount; ++k) {
            const size_t candidate = (k + rotation + step * 11) % kMoraCount;
            const Mora* before = morae.empty() ? nullptr : &kMorae[morae.back()];
            if (!mayFollow(before, kMorae[candidate])) continue;
            // A phrase may not end in ッ.
            if (step + 1 == kPhraseMorae && kMorae[candidate].vowel == Q) continue;
            morae.push_back(candidate);
            const bool last = step + 1 == kPhraseMorae;
            std::vector<int> spoken = speak(morae, sentenceEnd);
            if (!last) spoken.pop_back();  // the phrase goes on: no silence yet
            const size_t now = countNew(spoken, open, from);
            size_t gain = now;
            if (!last) {
                for (size_t next = 0; next < kMoraCount; ++next) {
                    if (!mayFollow(&kMorae[candidate], kMorae[next])) continue;
                    morae.push_back(next);
                    std::vector<int> ahead = speak(morae, sentenceEnd);
                    if (step + 2 < kPhraseMorae) ahead.pop_back();
                    gain = std::max(gain, countNew(ahead, open, from));
                    morae.pop_back();
                }
            }
            morae.pop_back();
            if (best == kMoraCount || gain > bestGain || (gain == bestGain && now > bestNow)) {
                best = candidate;
                bestGain = gain;
                bestNow = now;
            }
        }
        morae.push_back(best);
    }
    while (kMorae[morae.back()].vowel == Q) morae.pop_back();
    return morae;
}

std::string spell(const std::vector<size_t>& morae, bool sentenceEnd) {
    std::string text;
    for (size_t m : morae) text += kMorae[m].kana;
    return text + (sentenceEnd ? "。" : "、");
}

// Adds lines until every coverable target pair is covered once more.
void addPass(std::vector<ScriptLine>* out, size_t maxLines) {
    std::vector<ScriptLine>& lines = *out;
    OpenPairs open(kClassCount * kClassCount, false);
    size_t remaining = 0;
    for (const ClassPair& p : targetPairs()) {
        open[static_cast<size_t>(p.first * kClassCount + p.second)] = true;
        ++remaining;
    }
    while (remaining > 0 && lines.size() < maxLines) {
        const bool sentenceEnd = lines.size() % 2 == 0;
        const std::vector<size_t> morae = greedyPhrase(open, lines.size() * 37, sentenceEnd);
        const std::vector<int> classes = speak(morae, sentenceEnd);
        if (countNew(classes, open) == 0) break;  // nothing coverable is left
        for (size_t i = 0; i + 1 < classes.size(); ++i) {
            const size_t at = static_cast<size_t>(classes[i] * kClassCount + classes[i + 1]);
            if (open[at]) {
                open[at] = false;
                --remaining;
            }
        }
        ScriptLine line;
        char id[16];
        std::snprintf(id, sizeof id, "v%04zu", lines.size() + 1);
        line.id = id;
        line.text = spell(morae, sentenceEnd);
        line.expected = classes;
        lines.push_back(line);
    }
}

}  // namespace

std::set<ClassPair> pairsOf(const std::vector<int>& classes) {
    std::set<ClassPair> pairs;
    for (size_t i = 0; i + 1 < classes.size(); ++i) pairs.insert({classes[i], classes[i + 1]});
    return pairs;
}

bool makeSupplementaryLines(std::set<ClassPair> missing, const LineReader& read, size_t attempts,
                            std::vector<ScriptLine>* lines, std::string* error) {
    lines->clear();
    for (size_t attempt = 0; attempt < attempts && !missing.empty(); ++attempt) {
        // One missing pair at a time, in turn, so that each phrase is built around it.
        auto target = missing.begin();
        std::advance(target, static_cast<std::ptrdiff_t>(attempt % missing.size()));
        OpenPairs open(kClassCount * kClassCount, false);
        if (target->first < 0 || target->first >= kClassCount || target->second < 0 ||
            target->second >= kClassCount) {
            missing.erase(target);
            continue;
        }
        open[static_cast<size_t>(target->first * kClassCount + target->second)] = true;
        const bool sentenceEnd = attempt % 2 == 0;
        // Another rotation each time: the morae around the wanted pair change, and with them
        // how the renderer's text analysis splits and reads the phrase.
        const std::vector<size_t> morae = greedyPhrase(open, attempt * 53 + 7, sentenceEnd);
        if (countNew(speak(morae, sentenceEnd), open) == 0) {
            missing.erase(target);  // no phrase of the script's morae can ask for it
            continue;
        }
        ScriptLine line;
        line.text = spell(morae, sentenceEnd);
        if (!read(line.text, &line.expected, error)) {
            if (error) *error = "reading \"" + line.text + "\": " + *error;
            return false;
        }
        bool covers = false;
        for (const ClassPair& p : pairsOf(line.expected)) covers = missing.erase(p) > 0 || covers;
        if (!covers) continue;
        char id[16];
        std::snprintf(id, sizeof id, "s%04zu", lines->size() + 1);
        line.id = id;
        lines->push_back(line);
    }
    return true;
}

std::string formatScript(const std::vector<ScriptLine>& lines) {
    std::string out;
    for (const ScriptLine& line : lines) out += line.id + "\t" + line.text + "\n";
    return out;
}

bool parseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error) {
    lines->clear();
    std::istringstream in(text);
    std::string row;
    int number = 0;
    while (std::getline(in, row)) {
        ++number;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (row.empty() || row[0] == '#') continue;
        const size_t tab = row.find('\t');
        ScriptLine line;
        line.id = row.substr(0, tab);
        bool good = tab != std::string::npos && tab > 0 && tab + 1 < row.size();
        for (char c : line.id) {
            const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                            (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
            good = good && ok;
        }
        if (!good) {
            if (error)
                *error = "script line " + std::to_string(number) + ": expected 'id<TAB>text'";
            return false;
        }
        line.text = row.substr(tab + 1);
        lines->push_back(line);
    }
    return true;
}

}  // namespace kvx::tools::voice
