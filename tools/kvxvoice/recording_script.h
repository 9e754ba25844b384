// The recording script: nonsense phrases of kana chosen so that every phoneme pair unit
// selection can ask for is spoken at least once, and the list of those pairs.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvx::tools::voice {

// A pair of phoneme classes (left, right): the unit that starts in left and ends in right.
using ClassPair = std::pair<int, int>;

// Every pair the synthesis can look up for Japanese morae: silence to each phrase-initial
// phoneme, each consonant to its vowels (devoiced ones included), each mora-final phoneme to
// each following phoneme, and each phrase-final phoneme to silence and to the sentence end.
const std::set<ClassPair>& targetPairs();

struct ScriptLine {
    std::string id;             // "v0001" ...
    std::string text;           // katakana ending in 。 or 、 (UTF-8)
    std::vector<int> expected;  // the classes the line should be spoken with
};

// Phrases of up to eight morae built greedily, each mora chosen to cover the most pairs not
// yet covered, until every coverable pair is covered `passes` times or maxLines lines are
// written. The result depends on nothing but the two numbers.
std::vector<ScriptLine> makeRecordingScript(size_t passes, size_t maxLines);

// The pairs of neighbouring classes in a spoken class sequence.
std::set<ClassPair> pairsOf(const std::vector<int>& classes);

// How the renderer will speak a line: the classes of its phonemes, silences included (the
// last one the sentence end after 。).
using LineReader =
    std::function<bool(const std::string& text, std::vector<int>* classes, std::string* error)>;

// Lines for pairs the recordings lack because the renderer read the script otherwise than it
// was written (a lone ヘ read as the particle e, a vowel left voiced). Phrases are built for
// the missing pairs as the script's are, with the ties broken differently each time, read
// with `read`, and kept (ids "s0001" ..., expected = what was read) when what is read covers
// a missing pair. At most `attempts` phrases are tried; pairs still missing stay stand-ins.
bool makeSupplementaryLines(std::set<ClassPair> missing, const LineReader& read, size_t attempts,
                            std::vector<ScriptLine>* lines, std::string* error);

// The script as "id<TAB>text" lines.
std::string formatScript(const std::vector<ScriptLine>& lines);
// Reads "id<TAB>text" lines; ids are letters, digits, '-' and '_'.
bool parseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error);

}  // namespace kvx::tools::voice
