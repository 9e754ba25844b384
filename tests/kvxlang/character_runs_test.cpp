// Character classes, the run state machine and the positions of a unit.
#include "kvxlang/analysis/character_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "kvxlang/kvxlang.h"
#include "phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::sjis;

// The positions of a unit as text: characters as they are, tag positions as <code>, and the
// flags of digit-tag characters as [f] after them.
std::string describe(const PositionChain& chain) {
    std::string out;
    for (Position* p = chain.start->next; p != chain.end; p = p->next) {
        if (p->flags & kPosFlagNoPause) out += "@";
        if (p->character == 0) {
            out += "<" + std::to_string(p->flags) + ">";
            continue;
        }
        const char c[3] = {static_cast<char>(p->character >> 8),
                           static_cast<char>(p->character & 0xFF), 0};
        out += testing::utf8(c);
        if (p->flags & (kPosFlagFixedFirst | kPosFlagFixedLast)) {
            out += "[" + std::to_string(p->flags & 0x6) + "]";
        }
    }
    return out;
}

struct RunResult {
    int32_t code;
    std::string positions;
};

class CommandsOnly : public TagRecordMaker {
  public:
    int32_t make(const char*, size_t, const InTextTag& tag, NodePool& pool,
                 const WordRecord** out) override {
        WordRecord* r = pool.make<WordRecord>();
        r->recordKind = kRecordCommand;
        r->commandCode = tag.code;
        r->commandValue = tag.value;
        *out = r;
        return 0;
    }
};

RunResult positionsOf(const std::string& utf8, int32_t separateMode = 0, bool tagsOn = false) {
    NodePool pool;
    EXPECT_TRUE(pool.reset());
    const std::string text = sjis(utf8);
    RunSettings settings;
    settings.separateMode = separateMode;
    settings.tagsOn = tagsOn;
    CommandsOnly maker;
    PositionChain chain;
    RunResult r;
    r.code = buildPositions(text.data(), text.size() / 2, settings, &maker, pool, &chain);
    if (r.code == 0) r.positions = describe(chain);
    return r;
}

uint8_t classAt(const std::string& utf8, size_t at, uint8_t state, int32_t separateMode = 0) {
    const std::string text = sjis(utf8);
    RunSettings settings;
    settings.separateMode = separateMode;
    InTextTag tag;
    return classifyCharacter(text.data(), text.size() / 2, at, state, settings, &tag);
}

TEST(CharacterRuns, ClassesFollowTheirOrderAndContext) {
    struct Case {
        const char* text;
        size_t at;
        uint8_t state;
        int32_t separateMode;
        uint8_t expected;
    };
    const Case kCases[] = {
        {"あ", 0, 1, 0, kRunHiragana},
        {"ァヶー", 2, 1, 0, kRunKatakana},
        {"Ａω Я", 1, 1, 0, kRunLetter},
        {"漢々〆", 1, 1, 0, kRunKanji},
        {"１２．５", 2, 16, 0, kRunDecimalPoint},
        {"百・５", 1, 7, 0, kRunDecimalPoint},
        {"１２．", 2, 16, 0, kRunPeriod},  // the last character never joins a number
        {"．５", 0, 1, 0, kRunPeriod},     // nor the first
        {"０３－１", 2, 19, 0, kRunNumberJoin},
        {"３－１", 1, 16, 0, kRunSymbol},  // "－" joins only in state 19
        {"０", 0, 1, 0, kRunZeroOutside},
        {"〇", 0, 16, 0, kRunDigit},
        {"九", 0, 1, 0, kRunDigit},
        {"。", 0, 1, 0, kRunPunctuation},
        {"、", 0, 1, 0, kRunPunctuation},
        {"、", 0, 1, 2, kRunSeparatingIdeographicComma},
        {"、", 0, 1, 1, kRunPunctuation},
        {"，", 0, 1, 1, kRunSeparatingComma},
        {"，", 0, 1, 4, kRunPunctuation},
        {"１，２", 1, 16, 4, kRunSeparatingComma},  // between digits
        {"＜", 0, 1, 0, kRunSymbol},
        {"　", 0, 1, 0, kRunSpace},
        {"①", 0, 1, 0, kRunSymbol},
        {"凜", 0, 1, 0, kRunKanji},
        {"ｈ", 0, 1, 0, kRunLetter},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(classAt(c.text, c.at, c.state, c.separateMode), c.expected)
            << c.text << " at " << c.at;
    }
}

TEST(CharacterRuns, TransitionTableExtendsOnlyRunsOfOneKind) {
    struct Case {
        uint8_t state, cls, next;
        bool extend;
    };
    const Case kCases[] = {
        {1, 6, 6, false},    {6, 6, 6, true},    {7, 7, 7, true},     {8, 8, 8, true},
        {15, 15, 15, true},  {16, 16, 16, true}, {16, 18, 18, false}, {18, 16, 17, false},
        {18, 18, 18, true},  {17, 16, 17, true}, {19, 16, 19, true},  {19, 19, 20, false},
        {20, 16, 19, false}, {20, 19, 20, true}, {1, 17, 19, false},  {16, 17, 1, false},
        {3, 2, 2, false},
    };
    for (const Case& c : kCases) {
        RunTransition t;
        ASSERT_TRUE(runTransition(c.state, c.cls, &t)) << int(c.state) << "," << int(c.cls);
        EXPECT_EQ(t.next, c.next) << int(c.state) << "," << int(c.cls);
        EXPECT_EQ(t.extend, c.extend) << int(c.state) << "," << int(c.cls);
    }
    RunTransition t;
    EXPECT_FALSE(runTransition(11, 1, &t));
    EXPECT_FALSE(runTransition(1, 11, &t));
    EXPECT_FALSE(runTransition(1, 110, &t));
}

TEST(CharacterRuns, PositionsDropLeadingLongMarksAfterNonKana) {
    struct Case {
        const char* text;
        const char* positions;
    };
    const Case kCases[] = {
        {"漢ーー字", "漢字"}, {"カーー", "カーー"},     {"あーい", "あーい"},
        {"ーア", "ア"},       {"１２．５", "１２．５"}, {"ー", ""},
    };
    for (const Case& c : kCases) {
        const RunResult r = positionsOf(c.text);
        EXPECT_EQ(r.code, 0) << c.text;
        EXPECT_EQ(r.positions, c.positions) << c.text;
    }
}

TEST(CharacterRuns, TagsBecomePositionsWithTheirFlags) {
    struct Case {
        const char* text;
        int32_t separateMode;
        bool tagsOn;
        const char* positions;
    };

    const Case kCases[] = {
        {"あ＜速さ７＞い", 0, true, "あ<8192>い"},
        {"あ＜速さ７＞い", 0, false, "あ＜速さ７＞い"},
        {"＜男声６＞", 0, true, "＜男声６＞"},  // out of range: text
        {"＜棒読み：１２３＞", 0, true, "１[2]２３[4]"},
        {"＜桁読み：Ａ＞", 0, true, "Ａ[6]"},
        {"は＜ポーズなし＞。", 0, true, "は@。"},
        {"は＜ポーズなし＞。", 2, true, "は＜ポーズなし＞。"},  // "。" does not end units
        {"は＜ポーズなし＞か", 0, true, "は＜ポーズなし＞か"},
        {"＜定型音６４＞＜高さ３＞", 0, true, "<262144><524288>"},
    };
    for (const Case& c : kCases) {
        const RunResult r = positionsOf(c.text, c.separateMode, c.tagsOn);
        EXPECT_EQ(r.code, 0) << c.text;
        EXPECT_EQ(r.positions, c.positions) << c.text;
    }
}

TEST(CharacterRuns, TooManyPositionsFailTheUnit) {
    std::string text;
    for (int i = 0; i < 254; ++i) text += "あ";
    EXPECT_EQ(positionsOf(text).code, 0);
    EXPECT_EQ(positionsOf(text + "あ").code, LNG2RET_NOMEM);

    // A tiny pool runs out cleanly.
    NodePool pool(64);
    ASSERT_TRUE(pool.reset());
    const std::string s = sjis("あいうえお");
    PositionChain chain;
    EXPECT_EQ(buildPositions(s.data(), s.size() / 2, RunSettings{}, nullptr, pool, &chain),
              LNG2RET_NOMEM);
}

}  // namespace
}  // namespace kvxlang
