#include "kvxlang/reading/reading_to_morae.h"

#include <gtest/gtest.h>

#include "tests/kvxlang/phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::sjis;
using testing::utf8;

// The kana forms of the node's mora codes, as UTF-8.
std::string formsOf(const WordNode& n) {
    std::string s;
    for (int i = 0; i < n.moraCount; ++i)
        for (uint16_t c : kMoraTable[n.moraCodes[i]].kana)
            if (c) s += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return utf8(s);
}

struct Converted {
    std::string forms;
    int count;
    int accent;
};

// Converts `reading` as the node after a node that ended with `before` (no previous node when
// null), inside a phrase or after a boundary.
Converted convert(const char* reading, const char* before = nullptr, bool boundaryBefore = false,
                  uint8_t nodeKind = kNodeOrdinary, const WordRecord* entry = nullptr) {
    std::vector<uint16_t> buffer(64);
    MoraCodeCursor cursor{buffer.data(), buffer.data() + buffer.size(), kMoraNone};
    WordNode prev;
    const std::string prevText = before ? sjis(before) : std::string();
    prev.reading = prevText.c_str();
    prev.readingLength = static_cast<uint16_t>(prevText.size() / 2);
    prev.boundaryState = boundaryBefore ? kStateMinorPhraseBoundary : kStateNone;
    if (before) convertReadingToMorae(prev, cursor);

    const std::string text = sjis(reading);
    WordNode n;
    n.entry = entry;
    n.nodeKind = nodeKind;
    n.prev = before ? &prev : nullptr;
    n.reading = text.c_str();
    n.readingLength = static_cast<uint16_t>(text.size() / 2);
    n.wordAccent = 0;
    convertReadingToMorae(n, cursor);
    return {formsOf(n), n.moraCount, n.wordAccent};
}

TEST(ReadingToMorae, LongestMatchAndNormalisation) {
    struct Case {
        const char* reading;
        const char* forms;
    };
    const Case kCases[] = {
        {"キャク", "キャク"},
        {"キ゜ョウ", "ギョ＆ウ"},
        {"カ゜ッコ", "ガ＆ッコ"},
        {"ヴァイオリン", "バイオリン"},
        {"ヴュ", "ビュ"},
        {"ヴ", "ブ"},
        {"ヵヶ", "カケ"},
        {"ヮァィゥェォ", "ワアイウエオ"},
        {"ャュョ", "ヤユヨ"},
        {"テュ", "チュ"},
        {"フュ", "ヒュ"},
        {"ティ", "ティ"},
        {"ヰヱ", ""},
        {"アＡイ", "アイ"},
        {"ア。イ", "アイ"},
        {"ウィウェウォ", "ウィウェウォ"},
        {"キ％", "キ％"},
        {"ー", ""},
        {"ッ", ""},
        {"ッーア", "ア"},
        {"アッー", "アッ"},
        {"カーー", "カーー"},
        {"アー－", "アー－"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.reading);
        EXPECT_EQ(convert(c.reading).forms, c.forms);
    }
}

TEST(ReadingToMorae, PreviousMoraCarriesAcrossWordsButNotBoundaries) {
    struct Case {
        const char* before;
        bool boundary;
        const char* reading;
        const char* forms;
    };
    const Case kCases[] = {
        {"カ", false, "ーア", "ーア"}, {"カ", true, "ーア", "ア"},    {"カ", false, "ッタ", "ッタ"},
        {"カ", true, "ッタ", "タ"},    {"カッ", false, "ーア", "ア"}, {"ー", false, "ーア", "ア"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.before) + "|" + c.reading);
        EXPECT_EQ(convert(c.reading, c.before, c.boundary).forms, c.forms);
    }
}

TEST(ReadingToMorae, AccentMarkInReading) {
    WordRecord user;
    user.recordKind = kRecordUser;
    WordRecord system;
    system.recordKind = kRecordSystem;
    struct Case {
        const char* reading;
        uint8_t kind;
        const WordRecord* entry;
        int accent;
        int count;
    };
    const Case kCases[] = {
        {"アカ’イ", kNodeOrdinary, &user, 2, 3},
        {"’アカイ", kNodeOrdinary, &user, 0, 3},   // nothing stored before the mark
        {"ア’カ’イ", kNodeOrdinary, &user, 1, 3},  // the first mark counts
        {"ッア’カ", kNodeOrdinary, &user, 1, 2},   // dropped morae are not counted
        {"アカ’イ", kNodeTagWord, &system, 2, 3},
        {"アカ’イ", kNodeSplitPart, &system, 2, 3},
        {"アカ’イ", kNodeOrdinary, nullptr, 2, 3},
        {"アカ’イ", kNodeOrdinary, &system, 0, 3},  // system words keep their own accent
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.reading);
        const Converted r = convert(c.reading, nullptr, false, c.kind, c.entry);
        EXPECT_EQ(r.accent, c.accent);
        EXPECT_EQ(r.count, c.count);
    }
}

TEST(ReadingToMorae, NegativeAccentBecomesZeroAndBufferIsNeverOverrun) {
    const std::string text = sjis("アイウエオカキクケコ");
    std::vector<uint16_t> buffer(4, 0xBEEF);
    MoraCodeCursor cursor{buffer.data(), buffer.data() + 3, kMoraNone};
    WordNode n;
    n.reading = text.c_str();
    n.readingLength = 10;
    n.wordAccent = -1;
    n.accentPosition = -1;
    convertReadingToMorae(n, cursor);
    EXPECT_EQ(n.moraCount, 3);
    EXPECT_EQ(buffer[3], 0xBEEF);
    EXPECT_EQ(n.wordAccent, 0);
    EXPECT_EQ(n.accentPosition, 0);
}

}  // namespace
}  // namespace kvxlang
