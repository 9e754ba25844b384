// The recording script covers every phoneme pair the synthesis can look up and is the same
// every time it is made.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

// A renderer that reads the first phrases otherwise than written (as Open JTalk reads a lone
// ヘ as the particle e) and only a later one as meant.
TEST(RecordingScript, SupplementKeepsOnlyLinesWhoseReadingCoversAMissingPair) {
    const ClassPair he{33, 4};                  // h-e
    const ClassPair neverAsked{kDevoicedI, 1};  // no phrase of Japanese morae holds it
    struct Case {
        size_t misreadings;  // readings that cover nothing before the right one
        size_t attempts;
        size_t lines;
    };
    const Case kCases[] = {{0, 10, 1}, {3, 10, 1}, {3, 3, 0}};
    for (const Case& c : kCases) {
        size_t calls = 0;
        std::vector<std::string> texts;
        const LineReader read = [&](const std::string& text, std::vector<int>* classes,
                                    std::string*) {
            texts.push_back(text);
            *classes = calls++ < c.misreadings ? std::vector<int>{kSilence, 4, 0}
                                               : std::vector<int>{kSilence, 33, 4, kSilence};
            return true;
        };
        std::vector<ScriptLine> lines;
        std::string why;
        ASSERT_TRUE(makeSupplementaryLines({he, neverAsked}, read, c.attempts, &lines, &why));
        EXPECT_LE(calls, c.attempts);
        ASSERT_EQ(lines.size(), c.lines) << c.misreadings << " misreadings";
        if (c.lines == 0) continue;
        EXPECT_EQ(lines[0].id, "s0001");
        EXPECT_EQ(lines[0].expected, (std::vector<int>{kSilence, 33, 4, kSilence}));
        EXPECT_EQ(lines[0].text, texts.back());
        // Each phrase tried was a different one.
        EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), texts.size());
    }

    std::vector<ScriptLine> lines;
    std::string why;
    const LineReader broken = [](const std::string&, std::vector<int>*, std::string* e) {
        *e = "open_jtalk failed";
        return false;
    };
    EXPECT_FALSE(makeSupplementaryLines({he}, broken, 5, &lines, &why));
    EXPECT_NE(why.find("open_jtalk failed"), std::string::npos) << why;
    EXPECT_NE(why.find("\xe3\x83\x98"), std::string::npos) << why;  // the phrase read, with its ヘ
}

}  // namespace
}  // namespace kvx::tools::voice
