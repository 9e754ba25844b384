// Scores and tie rules of the word lattice over small compiled dictionaries.
#include "kvxlang/analysis/lattice.h"

#include <gtest/gtest.h>

#include "kvxlang/kvxlang.h"
#include "lattice_test_support.h"

namespace kvxlang::testing {
namespace {

// Words of part of speech 10 unless said otherwise; every pair costs -12,000 (code 10).
const char kWords[] =
    "あ\tア\t0\t10\t-\t0\n"
    "い\tイ\t0\t10\t-\t0\n"
    "とう\tトー\t0\t10\t-\t0\n"
    "きょう\tキョー\t0\t10\t-\t0\n"
    "とうきょう\tトーキョー\t0\t10\t-\t0\n"
    "かな\tカナ\t0\t10\t-\t0\n"
    "かな\tカナ\t1\t10\t-\t0\n"
    "よ\tヨ\t0\t10\t-\t0\n"
    "１\tイチ\t0\t10\t-\t0\n"
    "２\tニ\t0\t10\t-\t0\n"
    "３\tサン\t0\t10\t-\t0\n"
    "４\tヨン\t0\t10\t-\t0\n"
    "，\tテン\t0\t10\t-\t0\n"
    "円\tエン\t0\t10\t-\t0\n"
    "～\tカラ\t0\t256\t-\t0\n"
    "ね\tネ\t0\t10\t-\t0\n"
    "@group\n"
    "@word\tあの\tアノ\t0\t10\t00000000\n"
    "@word\tね\tネ\t0\t10\t00000000\n";

constexpr int32_t kPair = -12000;

TEST(Lattice, ScoresAreSquaredLengthsPlusConnectionCosts) {
    TestSources sources(kWords);
    TestTables t;
    // start -> あ -> い -> end: each word scores its length squared plus the pair's cost.
    const PathResult two = bestPath("あい", sources, t.tables);
    ASSERT_EQ(two.code, 0);
    EXPECT_EQ(two.surfaces, "あ|い");
    EXPECT_EQ(two.score, 3 * 1 + 3 * kPair);

    // One long word beats a chain of shorter ones of the same connection cost.
    const PathResult city = bestPath("とうきょう", sources, t.tables);
    EXPECT_EQ(city.surfaces, "とうきょう");
    EXPECT_EQ(city.score, 25 + 1 + 2 * kPair);
}

TEST(Lattice, EverySkippedPositionCostsItsGap) {
    TestSources sources(kWords);
    TestTables t;
    const PathResult plain = bestPath("あい", sources, t.tables);
    // Two characters without words: no filler covers them, the path jumps two positions.
    const PathResult gap = bestPath("あ※※い", sources, t.tables);
    ASSERT_EQ(gap.code, 0);
    EXPECT_EQ(gap.surfaces, "あ|い");
    EXPECT_EQ(plain.score - gap.score, 2 * kSkippedPositionCost);

    // A single uncovered character gets a filler word instead.
    const PathResult filled = bestPath("あ※い", sources, t.tables);
    EXPECT_EQ(filled.surfaces, "あ|※|い");
    EXPECT_EQ(filled.words[1]->word->partOfSpeech, kPosComma);
}

TEST(Lattice, UserWordsWinBySeventyAndEqualScoresKeepTheEarlierWord) {
    TestSources sources(kWords);
    TestTables t;
    // The system has two "かな" of equal score: the first in block order stays.
    const PathResult system = bestPath("かなよ", sources, t.tables);
    ASSERT_EQ(system.words.size(), 2u);
    EXPECT_EQ(system.words[0]->word->accent, 0);
    EXPECT_EQ(system.words[0]->word->recordKind, kRecordSystem);

    // A user word of the same surface and connection leads to the same successor 70 higher.
    sources.addUser({"かな", "カナ", 10});
    const PathResult user = bestPath("かなよ", sources, t.tables);
    ASSERT_EQ(user.words.size(), 2u);
    EXPECT_EQ(user.words[0]->word->recordKind, kRecordUser);
    EXPECT_EQ(user.score - system.score, kUserWordBonus);

    // Lexicon and user words both get the bonus; the lexicon word, earlier in the list, stays.
    sources.addLexicon({"かな", "カナ", 10});
    const PathResult both = bestPath("かなよ", sources, t.tables, 1, true);
    ASSERT_EQ(both.words.size(), 2u);
    EXPECT_EQ(both.score, user.score);
    const LatticeNode* firstUser = both.words[0]->start->firstStarting;
    while (firstUser->word->recordKind != kRecordUser) firstUser = firstUser->nextStarting;
    EXPECT_EQ(both.words[0], firstUser);
    EXPECT_NE(firstUser->nextStarting, nullptr);
}

TEST(Lattice, HigherAccumulatedFrequencyBreaksTies) {
    TestSources sources(
        "か\tカ\t0\t10\t-\t0\n"
        "な\tナ\t0\t10\t-\t0\n"
        "な\tナ\t1\t10\t-\t5\n"
        "よ\tヨ\t0\t10\t-\t0\n");
    TestTables t;
    const PathResult r = bestPath("かなよ", sources, t.tables);
    ASSERT_EQ(r.words.size(), 3u);
    // Both "な" reach "よ" with equal scores; the later one carries more frequency.
    EXPECT_EQ(r.words[1]->word->accent, 1);
    EXPECT_EQ(r.words[2]->accumulatedFrequency, 5u);
}

TEST(Lattice, ThousandsCommaIsDroppedOnlyInNumericModesOneAndTwo) {
    TestSources sources(kWords);
    TestTables t;
    struct Case {
        int32_t mode;
        const char* surfaces;
    };
    const Case kCases[] = {
        {1, "１|２|３|４|円"},
        {2, "１|２|３|４|円"},
        {3, "１|，|２|３|４|円"},
    };
    for (const Case& c : kCases) {
        const PathResult r = bestPath("１，２３４円", sources, t.tables, c.mode);
        EXPECT_EQ(r.surfaces, c.surfaces) << "mode " << c.mode;
    }
    // Four digits after the comma are no thousands group.
    EXPECT_EQ(bestPath("１，２３４４", sources, t.tables, 1).surfaces, "１|，|２|３|４|４");
}

TEST(Lattice, UserSymbolWordGivesSystemSymbolsItsReading) {
    TestSources sources(kWords);
    TestTables t;
    sources.addUser({"～", "ナミ", kPosOtherSymbol});
    const PathResult r = bestPath("あ～い", sources, t.tables);
    ASSERT_EQ(r.words.size(), 3u);
    const WordRecord& w = *r.words[1]->word;
    EXPECT_EQ(w.recordKind, kRecordUser);
    EXPECT_EQ(w.partOfSpeech, 256);
    EXPECT_EQ(utf8(std::string(w.reading, 2u * w.readingLength)), "ナミ");
    // Without a single-character fallback word at the position the user's own word is gone.
    for (const LatticeNode* n = r.words[1]->start->firstStarting; n; n = n->nextStarting) {
        EXPECT_FALSE(n->word->recordKind == kRecordUser &&
                     n->word->partOfSpeech == kPosOtherSymbol);
    }
}

TEST(Lattice, FixedExpressionsAreReplacedByTheirWords) {
    TestSources sources(kWords);
    TestTables t;
    const PathResult r = bestPath("あのね", sources, t.tables);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.surfaces, "あの|ね");
    for (const LatticeNode* n : r.words) EXPECT_EQ(n->word->recordKind, kRecordFixedExpression);
}

TEST(Lattice, UnconnectablePairsAndWordsWithoutConnection) {
    TestSources sources(kWords);
    TestTables t;
    // Code 255 reads as -1: no connection, but still a path.
    t.setClasses(10, 2, 2);
    t.setCode(2, 2, 255);
    const PathResult r = bestPath("あい", sources, t.tables);
    EXPECT_EQ(r.surfaces, "あ|い");
    EXPECT_EQ(r.score, 3 + 2 * kPair + kNoConnectionCost);

    // A class outside its range is never scored: nothing reaches the end.
    t.setClasses(10, 0, 0);
    const PathResult none = bestPath("あい", sources, t.tables);
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.words.empty());
}

TEST(Lattice, PartOfSpeechWithoutConnectionFailsTheUnit) {
    TestSources sources(kWords);
    TestTables t;
    sources.addUser({"い", "イ", 0});
    EXPECT_EQ(bestPath("あい", sources, t.tables).code, LNG2RET_UNKNOWN);
}

TEST(Lattice, ConnectionCodeAdjustments) {
    // Two words whose attributes a case sets, joined with a chosen raw code.
    struct Case {
        int32_t raw;
        uint16_t posP, posX;
        uint8_t attrP[4], attrX[4];
        uint8_t connP3, connX0;
        uint8_t kindP;
        int32_t code;
        int32_t cost;
    };
    const Case kCases[] = {
        {50, 536, 548, {0}, {0}, 0, 0, 2, 0, kNoConnectionCost},
        {50, 536, 548, {0x10}, {0x10}, 0, 0, 2, 50, 0},
        {50, 1, 1, {0}, {0x01}, 0, 0, 2, 51, -200},
        {70, 1, 1, {0}, {0}, 0, 0, 2, 40, -10000},
        {70, 1, 1, {0}, {0x40}, 0, 0, 2, 35, -990},
        {10, 98, 467, {0}, {0}, 0, 0, 2, 0, kNoConnectionCost},
        {10, 98, 467, {0x08}, {0}, 0, 0, 2, 10, -12000},
        {10, 1, 1, {0}, {0, 0x01}, 1, 1, 2, 44, -12200},
        {13, 1, 1, {0}, {0, 0x01}, 1, 1, 2, 13, -17200},
        {45, 1, 1, {0}, {0, 0x08}, 1, 1, 2, 41, -11800},
        {10, 1, 1, {0}, {0, 0x08}, 1, 1, 2, 62, -11800},
        {10, 1, 1, {0, 0x10}, {0}, 1, 1, 2, 62, -11800},
        {10, 506, 1, {0}, {0x40}, 0, 0, 2, 35, -990},
        {255, 2, 1, {0}, {0x04}, 0, 0, 2, 55, 0},
        {0, 1, 1, {0, 0x20}, {0}, 0, 2, 2, 40, -10000},
        {10, 1, 1, {0, 0x40}, {0}, 0, 1, 2, 10, -12000},
        {10, 1, 131, {0}, {0}, 0, 0, 1, 60, -11500},
        {10, 5, 1, {0}, {0, 0, 0x20}, 0, 0, 2, 10, -5000},
        {10, 1, 1, {0, 0, 0, 0x08}, {0, 0, 0, 0x10}, 0, 0, 2, 10, -5000},
    };
    for (const Case& c : kCases) {
        TestTables t;
        t.setCode(1, 1, static_cast<uint8_t>(c.raw));
        WordRecord p, x;
        p.partOfSpeech = c.posP;
        x.partOfSpeech = c.posX;
        p.recordKind = c.kindP;
        x.recordKind = kRecordSystem;
        for (int i = 0; i < 4; ++i) {
            p.attribute5[i] = c.attrP[i];
            x.attribute5[i] = c.attrX[i];
        }
        LatticeNode np, nx;
        np.word = &p;
        nx.word = &x;
        np.hasConnection = nx.hasConnection = true;
        np.leftClass = np.rightClass = nx.leftClass = nx.rightClass = 1;
        cacheWordFields(np);
        cacheWordFields(nx);
        np.connection[3] = c.connP3;
        nx.connection[0] = c.connX0;
        const Connection conn = connect(t.tables, np, nx);
        EXPECT_FALSE(conn.skip);
        EXPECT_EQ(conn.code, c.code) << c.raw << " " << c.posP << "->" << c.posX;
        EXPECT_EQ(conn.cost, c.cost) << c.raw << " " << c.posP << "->" << c.posX;
    }
}

// Words with the library's own codes: verb stems and endings, the te-form's particle, the
// stem-word of いる, adjective stems (い of いい, かわい, やば) with their ending, さ and た.
const char kInflectedWords[] =
    "住\tス\t1\t97\t-\t20000\n"
    "ん\tン\t0\t458\t-\t0\n"
    "で\tデ\t0\t277\t-\t20000\n"
    "い\tイ\t0\t67\t-\t19000\n"
    "い\tイ\t0\t528\t-\t19000\n"
    "い\tイ\t0\t496\t-\t0\n"
    "かわい\tカワイ\t3\t126\t-\t19000\n"
    "やば\tヤバ\t2\t126\t-\t19000\n"
    "これ\tコレ\t0\t26\t-\t20000\n"
    "は\tワ\t0\t279\t-\t23000\n"
    "さ\tサ\t0\t46\t-\t21000\n"
    "た\tタ\t0\t197\t-\t23000\n";

TEST(Lattice, LibraryTablesKeepAnAdjectiveStemAloneBeforeItsOwnFollowersOnly) {
    TestSources sources(kInflectedWords);
    const ConnectionTables& tables = libraryConnectionTables();
    struct Case {
        const char* text;
        const char* surfaces;
    };
    const Case kCases[] = {
        // い after the te-form is the stem-word of いる, not the stem of いい standing alone.
        {"住んでいた", "住|ん|で|い|た"},
        // Adjectives in kana stay one word, and a stem alone still precedes さ.
        {"かわいい", "かわい|い"},
        {"これはやばい", "これ|は|やば|い"},
        {"かわいさ", "かわい|さ"},
    };
    for (const Case& c : kCases) {
        const PathResult r = bestPath(c.text, sources, tables);
        ASSERT_EQ(r.code, 0) << c.text;
        EXPECT_EQ(r.surfaces, c.surfaces) << c.text;
    }
    const PathResult r = bestPath("住んでいた", sources, tables);
    ASSERT_EQ(r.words.size(), 5u);
    EXPECT_EQ(r.words[3]->word->partOfSpeech, 67);
}

}  // namespace
}  // namespace kvxlang::testing
