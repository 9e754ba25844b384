// The recording script covers every phoneme pair the synthesis can look up and is the same
// every time it is made.
#include <gtest/gtest.h>

#include <set>

#include "tools/kvxvoice/phoneme_classes.h"
#include "tools/kvxvoice/recording_script.h"

namespace kvx::tools::voice {
namespace {

TEST(RecordingScript, TargetsHoldTheJoinsOfJapaneseMorae) {
    const auto& targets = targetPairs();
    const ClassPair kWanted[] = {
        {0, 38}, {38, 1}, {1, 8},           {8, 38},
        {1, 9},  {9, 38}, {38, kDevoicedI}, {kDevoicedU, kSentenceEnd},
        {5, 1},  {30, 5}, {1, 0},           {1, kSentenceEnd},
    };
    for (const ClassPair& p : kWanted) {
        EXPECT_TRUE(targets.count(p)) << className(p.first) << "-" << className(p.second);
    }
    const ClassPair kNever[] = {{0, 8}, {0, 9}, {9, 1}, {38, 38}, {kDevoicedI, 1}};
    for (const ClassPair& p : kNever) {
        EXPECT_FALSE(targets.count(p)) << className(p.first) << "-" << className(p.second);
    }
}

TEST(RecordingScript, CoversTheTargetsAndIsReproducible) {
    const auto script = makeRecordingScript(1, 400);
    std::set<ClassPair> open = targetPairs();
    for (const ScriptLine& line : script) {
        ASSERT_GE(line.expected.size(), 3u);
        EXPECT_EQ(line.expected.front(), kSilence);
        for (size_t i = 0; i + 1 < line.expected.size(); ++i) {
            open.erase({line.expected[i], line.expected[i + 1]});
        }
    }
    // A devoiced u before a pause inside a sentence is never predicted; the builder lets the
    // sentence-end form stand in for it.
    EXPECT_EQ(open, (std::set<ClassPair>{{kDevoicedU, kSilence}}));
    EXPECT_EQ(formatScript(makeRecordingScript(1, 400)), formatScript(script));
    // A second pass goes on after the first has covered everything; the line limit holds.
    EXPECT_EQ(makeRecordingScript(2, script.size() + 3).size(), script.size() + 3);
}

}  // namespace
}  // namespace kvx::tools::voice
