// The recording script: nonsense phrases of kana chosen so that every phoneme pair unit
// selection can ask for is spoken at least once, and the list of those pairs.
#pragma once

#include <cstdint>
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

// The script as "id<TAB>text" lines.
std::string formatScript(const std::vector<ScriptLine>& lines);
// Reads "id<TAB>text" lines; ids are letters, digits, '-' and '_'.
bool parseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error);

}  // namespace kvx::tools::voice
