// Phrase chunks, word attributes, boundaries and phrase accents on small hand-made units.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>

#include "kvxlang/analysis/phrase_chunk_builder.h"
#include "kvxlang/analysis/word_attributes.h"
#include "kvxlang/reading/phrase_accent.h"
#include "kvxlang/reading/phrasing.h"
#include "phonetic_test_support.h"

namespace kvxlang {
namespace {

using testing::punct;
using testing::TestUnit;
using testing::W;
using testing::word;

// Connection tables in which every code has its own classes and the matrix gives `code`
// between every pair unless a pair is set.
struct SmallTables {
    SmallTables() {
        pos = std::make_unique<PartOfSpeechEntry[]>(kMaxPartOfSpeech + 1);
        matrix = std::make_unique<uint8_t[][kRightClassCount][kMatrixColumns]>(kMatrixPlanes);
        for (int i = 1; i <= kMaxPartOfSpeech; ++i) {
            pos[i] = {};
            pos[i].leftClass = static_cast<uint16_t>(1 + i % kLeftClassCount);
            pos[i].rightClass = static_cast<uint16_t>(1 + i % kRightClassCount);
        }
        std::memset(matrix.get(), 10,
                    sizeof(uint8_t) * kMatrixPlanes * kRightClassCount * kMatrixColumns);
        tables.partsOfSpeech = pos.get();
        tables.matrix = matrix.get();
    }
    void setCode(uint16_t p, uint16_t x, uint8_t code) {
        const int left = pos[x].leftClass, right = pos[p].rightClass;
        matrix[(left - 1) / kMatrixColumns][right - 1][(left - 1) % kMatrixColumns] = code;
    }
    void setBytes(uint16_t p, std::initializer_list<uint8_t> bytes) {
        int i = 0;
        for (uint8_t b : bytes) pos[p].connection[i++] = b;
    }
    std::unique_ptr<PartOfSpeechEntry[]> pos;
    std::unique_ptr<uint8_t[][kRightClassCount][kMatrixColumns]> matrix;
    ConnectionTables tables;
};

// Builds chunks over a test unit's words with the pool of a fresh workspace.
struct Chunked {
    Chunked(const std::vector<W>& words, SmallTables& t) : unit(words) {
        EXPECT_TRUE(pool.reset());
        count = buildPhraseChunks(unit.unit, pool, t.tables);
        for (PhraseChunk* c = unit.unit.firstChunk; c != nullptr; c = c->next) list.push_back(c);
    }
    TestUnit unit;
    NodePool pool;
    int32_t count = 0;
    std::vector<PhraseChunk*> list;
};

TEST(PhraseChunks, BoundaryCodesSpacesAndSymbolsSplitChunks) {
    SmallTables t;
    t.setCode(1, 2, 44);  // boundary between codes 1 and 2
    t.setCode(2, 3, 10);
    t.setBytes(534, {20, 5, 0, 20, 5});
    struct Case {
        std::vector<uint16_t> codes;
        std::vector<int> firstWords;  // index of each chunk's first word
    };
    const Case kCases[] = {
        {{1, 2, 3}, {0, 1}},
        {{1, 535, 2}, {0, 1, 2}},  // a space between two chunks is a chunk of its own
        {{2, 535, 3}, {0}},        // a space inside a chunk stays in it
        {{2, 534, 3}, {0, 1, 2}},  // a sentence-end symbol stands alone
        {{3}, {0}},
    };
    for (const Case& c : kCases) {
        std::vector<W> words;
        for (uint16_t p : c.codes) words.push_back(word("ア").partOfSpeech(p));
        Chunked k(words, t);
        ASSERT_EQ(k.count, static_cast<int32_t>(c.firstWords.size()));
        for (size_t i = 0; i < c.firstWords.size(); ++i) {
            EXPECT_EQ(k.list[i]->firstWord, &k.unit.nodes[c.firstWords[i]]) << i;
            for (WordNode* w = k.list[i]->firstWord;; w = w->next) {
                EXPECT_EQ(w->chunk, k.list[i]);
                if (w == k.list[i]->lastWord) break;
            }
        }
        EXPECT_EQ(k.list.back()->lastWord, k.unit.unit.lastNode);
    }
}

TEST(PhraseChunks, TypeAndModifierKindFromEdgeBytes) {
    SmallTables t;
    struct Case {
        std::vector<uint8_t> first, last;
        uint16_t type, kind;
    };
    const Case kCases[] = {
        {{8}, {0, 0, 0, 10, 1}, 1, 55},  // a nominal adjective form modifies like a noun
        {{1}, {0, 0, 0, 1}, 1, 50},         {{8}, {0, 0, 0, 11, 0, 2}, 6, 44},
        {{8}, {0, 0, 0, 11, 0, 5}, 6, 45},  {{1}, {0, 0, 0, 12, 2, 18}, 1, 12},
        {{1}, {0, 0, 0, 12, 3, 20}, 1, 26}, {{20}, {0, 0, 0, 20}, 998, 998},
        {{7}, {7, 0, 0, 9}, 7, 999},        {{1}, {0, 0, 0, 42, 7}, 1, 999},
    };
    for (const Case& c : kCases) {
        SmallTables tt;
        tt.setBytes(1, {});
        int i = 0;
        for (uint8_t b : c.first) tt.pos[10].connection[i++] = b;
        i = 0;
        for (uint8_t b : c.last) tt.pos[11].connection[i++] = b;
        tt.setCode(10, 11, 10);
        Chunked k({word("ア").partOfSpeech(10), word("イ").partOfSpeech(11)}, tt);
        ASSERT_EQ(k.count, 1);
        EXPECT_EQ(k.list[0]->type, c.type);
        EXPECT_EQ(k.list[0]->modifierKind, c.kind);
    }
}

TEST(PhraseChunks, TargetsPreferNearestStrongestAndStopAtCommas) {
    SmallTables t;
    t.setBytes(1, {1, 0, 0, 12, 1, 1});  // noun with a case particle: kind 1
    t.setBytes(2, {8, 0, 0, 11, 0, 4});  // verb in its terminal form
    t.setCode(1, 1, 44);
    t.setCode(1, 2, 44);
    t.setCode(2, 1, 44);
    t.setCode(2, 2, 44);
    t.setCode(1, kPosComma, 44);
    t.setCode(kPosComma, 2, 44);
    {
        Chunked k({word("ア").partOfSpeech(1), word("イ").partOfSpeech(2),
                   word("ウ").partOfSpeech(2), word("エ").partOfSpeech(2)},
                  t);
        ASSERT_EQ(k.count, 4);
        EXPECT_EQ(k.list[0]->target, k.list[1]);  // equal strengths: the nearer chunk
        EXPECT_EQ(k.list[3]->target, nullptr);
    }
    {
        Chunked k({word("ア").partOfSpeech(1), word("、").partOfSpeech(kPosComma)}, t);
        ASSERT_EQ(k.count, 2);
        EXPECT_EQ(k.list[0]->target, nullptr);
    }
}

TEST(WordAttributes, SymbolsPunctuationAndTableClasses) {
    struct Case {
        W w;
        W next;
        uint8_t cls, sub, initial;
    };
    const Case kCases[] = {
        {testing::punct("？").partOfSpeech(kPosSentenceEnd), word("ア"), 16, 1, 1},
        {testing::punct("。").partOfSpeech(kPosSentenceEnd), word("ア"), 16, 1, 2},
        {testing::punct("。").partOfSpeech(kPosSentenceEnd).flags(1), word("ア"), 16, 1, 7},
        {testing::punct("、").partOfSpeech(kPosComma), word("ア"), 16, 2, 3},
        {word("ア").partOfSpeech(kPosOtherSymbol), word("ガ").partOfSpeech(255), 1, 4, 0},
        {word("ア").partOfSpeech(kPosSymbolKind4), word("ア"), 16, 4, 7},
        {word("ア").partOfSpeech(127), word("ア").partOfSpeech(1), 1, 7, 0},
        {word("ア").partOfSpeech(127), word("ア").partOfSpeech(510), 8, 0, 0},
        {word("ア").partOfSpeech(6), word("ア"), 1, 6, 0},
        {word("ア").partOfSpeech(251), word("ア"), 9, 0, 0},
    };
    for (const Case& c : kCases) {
        TestUnit u({c.w, c.next});
        setWordAttributes(u.unit);
        const WordNode& n = u.nodes[0];
        EXPECT_EQ(n.prosodicClass, c.cls) << c.w.surface << c.w.pos;
        EXPECT_EQ(n.subclass, c.sub) << c.w.surface << c.w.pos;
        EXPECT_EQ(n.initialState, c.initial) << c.w.surface << c.w.pos;
    }
}

TEST(WordAttributes, NibblesComeFromTheRecordWithoutChangingIt) {
    TestUnit u({word("ア")});
    WordRecord& r = u.records[0];
    r.presence = kHasTwoByteAttribute | kHasFourByteAttribute;
    r.attribute2[0] = 0x12;
    r.attribute2[1] = 0x34;
    const uint8_t four[4] = {0xF5, 0x06, 0x27, 0x08};
    std::memcpy(r.attribute4, four, 4);
    unpackAccentAttributes(u.unit);
    const uint8_t expected[8] = {1, 2, 3, 5, 7, 4, 6, 8};  // A1 A2 F0 F1 F2 V0 V1 V2
    for (int i = 0; i < 8; ++i) EXPECT_EQ(u.nodes[0].accentAttributes[i], expected[i]) << i;
    EXPECT_EQ(r.attribute4[0], 0xF5);
}

TEST(PhraseAccent, CombinationTable) {
    struct Case {
        int f, v, p, n;
        int result, accent;
    };
    const Case kCases[] = {
        {1, 0, 0, 3, 0, 0}, {1, 0, 2, 3, 1, 2}, {2, 0, 3, 3, 0, 0},  {3, 2, 0, 3, 2, 5},
        {4, 1, 0, 3, 0, 0}, {4, 1, 1, 3, 2, 4}, {5, -1, 0, 3, 2, 2}, {6, 1, 2, 4, 5, 1},
        {7, 1, 1, 3, 0, 0}, {9, 1, 1, 3, 0, 0}, {0, 0, 1, 3, 1, 1},
    };
    for (const Case& c : kCases) {
        WordNode w, r;
        w.accentPosition = static_cast<int16_t>(c.p);
        w.phraseLength = static_cast<uint16_t>(c.n);
        EXPECT_EQ(applyCombinationTable(w, r, c.f, c.v), c.result) << c.f << " " << c.p;
        EXPECT_EQ(r.accentPosition, c.accent) << c.f << " " << c.p;
        EXPECT_EQ(w.boundaryState, c.result == 5 ? kStateMinorPhraseBoundary : kStateNone);
    }
}

// Prepares a unit as the writer does, with all words in one chunk, then runs the rules.
std::string read(const std::vector<W>& words, const std::vector<std::array<uint8_t, 8>>& at) {
    TestUnit u(words);
    for (size_t i = 0; i < at.size() && i < u.nodes.size(); ++i)
        std::memcpy(u.nodes[i].accentAttributes, at[i].data(), 8);
    PhraseChunk& c = u.chunks.front();
    c.lastWord = &u.nodes.back();
    for (WordNode& n : u.nodes) n.chunk = &c;
    c.next = nullptr;
    u.unit.lastChunk = &c;
    EXPECT_EQ(u.writeWithRules(0), 0);
    return u.result();
}

TEST(PhraseAccent, NucleusMovesOffSpecialMoraeAndTypesApply) {
    using A = std::array<uint8_t, 8>;
    struct Case {
        std::vector<W> words;
        std::vector<A> at;
        const char* expected;
    };
    const Case kCases[] = {
        // F0 = 5, V0 = 2 puts the nucleus on ン: it moves to the mora before.
        {{word("サクラ").accent(0).klass(1), word("ホンダ").accent(0).klass(1)},
         {A{}, A{0, 0, 5, 0, 0, 2, 0, 0}},
         "サクラホ’ンダ，"},
        // F0 = 7 always flattens.
        {{word("サクラ").accent(1).klass(1), word("ホンダ").accent(0).klass(1)},
         {A{}, A{0, 0, 7, 0, 0, 1, 0, 0}},
         "サクラホンダ，"},
        // F0 = 6 after an accented phrase cuts it and starts a new one with accent V.
        {{word("サクラ").accent(1).klass(1), word("ホンダ").accent(0).klass(1)},
         {A{}, A{0, 0, 6, 0, 0, 1, 0, 0}},
         "サ’クラ　ホ＊ンダ，"},
        // A word with a nucleus of its own after a particle starts a phrase when the phrase is
        // split; an auxiliary after a verb form or another auxiliary never does (カ’イマシタ,
        // not カ’イマシ|タ).
        {{word("カイ").accent(1).klass(6, 1), word("ワ").accent(0).klass(9).partOfSpeech(279),
          word("タ").accent(0).klass(10).partOfSpeech(197), word("ヨ").accent(0).klass(9)},
         {A{}, A{}, A{0, 0, 5, 0, 0, 1, 0, 0}},
         "カ’イワ　タ”ヨ，"},
        {{word("カ").accent(1).klass(6, 1).partOfSpeech(91),
          word("イ").accent(0).klass(13, 1).partOfSpeech(411),
          word("タ").accent(0).klass(10).partOfSpeech(197),
          word("ノ").accent(0).klass(9).partOfSpeech(251),
          word("デス").accent(0).klass(10).partOfSpeech(221)},
         {A{}, A{}, A{0, 0, 0, 3, 5, 0, 1, 14}, A{0, 0, 1, 3, 1, 0, 0, 0},
          A{0, 0, 3, 1, 3, 1, 0, 0}},
         "カ＊イタノデス，"},
    };
    for (const Case& c : kCases) EXPECT_EQ(read(c.words, c.at), c.expected);
}

TEST(PhraseAccent, ContinuativeMovesOnlyANucleusOnTheStemsLastMora) {
    struct Case {
        const char* stem;
        uint8_t accent;
        const char* expected;
    };
    const Case kCases[] = {
        {"タベ", 2, "タ＊ベタ，"},            // タベ’ル -> タ’ベタ
        {"カンガエ", 3, "カンガ＆＊エタ，"},  // カンガ’エル -> カンガ’エタ
    };
    for (const Case& c : kCases) {
        TestUnit u({word(c.stem).accent(c.accent).klass(6, 2).partOfSpeech(99),
                    word("タ").accent(0).klass(10).partOfSpeech(197)});
        PhraseChunk& chunk = u.chunks.front();
        chunk.lastWord = &u.nodes.back();
        for (WordNode& n : u.nodes) n.chunk = &chunk;
        chunk.next = nullptr;
        u.unit.lastChunk = &chunk;
        u.nodes[0].attributeA = 2;  // before a continuative ending
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.stem;
    }
}

TEST(PhraseAccent, DependentVerbAfterAFlatVerbKeepsThePhraseFlat) {
    struct Case {
        uint8_t verbAccent;
        const char* expected;
    };
    const Case kCases[] = {
        {0, "ウラレテイル，"},
        {1, "ウ＊ラレテイル，"},
    };
    for (const Case& c : kCases) {
        const std::vector<W> words = {
            word("ウラレ").accent(c.verbAccent).klass(6, 2).partOfSpeech(99),
            word("テ").accent(0).klass(9).partOfSpeech(276),
            word("イ").accent(0).klass(12, 4).partOfSpeech(67),
            word("ル").accent(0).klass(13, 2).partOfSpeech(481)};
        EXPECT_EQ(read(words, {}), c.expected) << int{c.verbAccent};
    }
}

TEST(Phrasing, LongRunsGetMinorBoundariesAndJoinedMoraeStayAttached) {
    std::vector<W> words;
    for (int i = 0; i < 9; ++i) words.push_back(word("アイウエ").accent(0).klass(1));
    const std::string out = read(words, {});
    EXPECT_NE(out.find("　"), std::string::npos) << out;

    // Each word its own chunk, the second starting with ッ: no boundary between them.
    TestUnit u({word("カ").accent(0).klass(1), word("ッタ").accent(0).klass(1)});
    EXPECT_EQ(u.writeWithRules(0), 0);
    EXPECT_EQ(u.result().find("　"), std::string::npos) << u.result();
}

TEST(Phrasing, ShortFlatPhraseMergesIntoTheChunkItModifies) {
    struct Case {
        W first, second;
        bool linked;
        const char* expected;
    };
    const Case kCases[] = {
        // A flat phrase merges into a short phrase that its chunk modifies; the accent of the
        // second moves along by the first one's morae.
        {word("サクラ").accent(0).klass(1), word("ヤマダ").accent(2).klass(1), true,
         "サクラヤマ’ダ，"},
        {word("サクラガイ").accent(0).klass(1), word("ヤマダ").accent(2).klass(1), true,
         "サクラガ＆イヤマ’ダ，"},
        // A second phrase of four morae or more keeps its own boundary.
        {word("サクラ").accent(0).klass(1), word("ヤマダイ").accent(2).klass(1), true,
         "サクラ　ヤマ’ダイ，"},
        // So does an accented first phrase, and one whose chunk does not lead into the second.
        {word("サクラ").accent(1).klass(1), word("ヤマダ").accent(2).klass(1), true,
         "サ’クラ　ヤマ＊ダ，"},
        {word("サクラ").accent(0).klass(1), word("ヤマダ").accent(2).klass(1), false,
         "サクラ　ヤマ’ダ，"},
        // An object phrase ending in を keeps the verb it leads into apart.
        {word("サクラヲ").accent(0).klass(1).partOfSpeech(252), word("ヤマダ").accent(2).klass(1),
         true, "サクラヲ　ヤマ’ダ，"},
        // So does a phrase ending in も (ナニモ|シラナイ).
        {word("サクラモ").accent(0).klass(1).partOfSpeech(298), word("ヤマダ").accent(2).klass(1),
         true, "サクラモ　ヤマ’ダ，"},
        // So does a phrase in the genitive の before a noun of its own; a dependent noun after
        // it (ノ|タメ) still merges.
        {word("サクラノ").accent(0).klass(1).partOfSpeech(251), word("ヤマダ").accent(2).klass(1),
         true, "サクラノ　ヤマ’ダ，"},
        {word("サクラノ").accent(0).klass(1).partOfSpeech(251),
         word("ヤマダ").accent(2).klass(1, 3), true, "サクラノヤマ’ダ，"},
        {word("サクラノ").accent(0).klass(1).partOfSpeech(251), word("ヤマダ").accent(2).klass(7),
         true, "サクラノ　ヤマ＊ダ，"},
        // An adverb keeps apart from a noun or a verb after it (the first row merges the same
        // phrases after a noun).
        {word("サクラ").accent(0).klass(2), word("ヤマダ").accent(2).klass(1), true,
         "サクラ　ヤマ’ダ，"},
        {word("サクラ").accent(0).klass(2), word("ヤマダ").accent(2).klass(6), true,
         "サクラ　ヤマ＊ダ，"},
        // A determiner keeps apart from a noun accented on its first mora only.
        {word("ソノ").accent(0).klass(1).partOfSpeech(24), word("ネコゼ").accent(1).klass(1), true,
         "ソノ　ネ’コゼ，"},
        {word("ソノ").accent(0).klass(1).partOfSpeech(24), word("ネコゼ").accent(2).klass(1), true,
         "ソノネコ’ゼ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({c.first, c.second});
        if (c.linked) {
            u.chunks[0].target = &u.chunks[1];
            u.chunks[0].relationType = 1;
        }
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// A suffix noun after the stem of an adjectival noun makes one word with it, and the suffix's
// compound rule decides the accent (flat -性 and -線: カノーセー, スイヘーセン); a noun of its
// own after the stem keeps the chunk boundary.
TEST(Phrasing, SuffixAfterAnAdjectivalStemJoinsIt) {
    struct Case {
        W stem, second;
        uint8_t f0;  // the second word's combination type after a noun
        const char* expected;
    };
    const W kanou = word("カノー").accent(0).klass(1, 7).partOfSpeech(127);
    const W suihei = word("スイヘー").accent(0).klass(1, 7).partOfSpeech(127);
    const Case kCases[] = {
        {kanou, word("セー").accent(1).klass(1).partOfSpeech(11), 7, "カノーセー，"},
        {suihei, word("セン").accent(1).klass(1).partOfSpeech(11), 7, "スイヘーセン，"},
        {kanou, word("ジョーケン").accent(3).klass(1).partOfSpeech(1), 0, "カノー　ジョーケ’ン，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({c.stem, c.second});
        u.nodes[1].accentAttributes[kF0] = c.f0;
        u.chunks[0].target = &u.chunks[1];
        u.chunks[0].relationType = 1;
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

TEST(Phrasing, DependentNounPhraseTakesTheAccentOfTheClauseBeforeIt) {
    struct Case {
        W noun;
        bool pauseAfter;
        const char* expected;
    };
    const Case kCases[] = {
        {word("コト").accent(0).klass(1, 3), false, "ナレ’ルコト　ムズカシ＊イ，"},
        {word("コト").accent(0).klass(1, 3), true, "ナレ＊ルコト・ムズカシ＊イ，"},
        // An accented noun keeps its own phrase, and so does a noun of another subclass.
        {word("コト").accent(1).klass(1, 3), false, "ナレ’ル　コ＊ト　ムズカシ＊イ，"},
        {word("コト").accent(0).klass(1, 0), false, "ナレ’ル　コト　ムズカシ＊イ，"},
    };
    for (const Case& c : kCases) {
        W noun = c.noun;
        if (c.pauseAfter) noun.state(4);
        TestUnit u(
            {word("ナレル").accent(2).klass(6, 2), noun, word("ムズカシイ").accent(4).klass(7)});
        for (int i = 0; i < 2; ++i) {
            u.chunks[i].target = &u.chunks[i + 1];
            u.chunks[i].relationType = 1;
        }
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// Regroups a test unit's words into chunks of the given sizes, each chunk modifying the next.
void groupChunks(TestUnit& u, std::initializer_list<int> sizes) {
    size_t word = 0;
    PhraseChunk* prev = nullptr;
    size_t ci = 0;
    for (int size : sizes) {
        PhraseChunk& c = u.chunks[ci++];
        c.firstWord = &u.nodes[word];
        c.lastWord = &u.nodes[word + static_cast<size_t>(size) - 1];
        for (int i = 0; i < size; ++i) u.nodes[word++].chunk = &c;
        c.prev = prev;
        c.next = nullptr;
        c.target = nullptr;
        if (prev != nullptr) {
            prev->next = &c;
            prev->target = &c;
            prev->relationType = 1;
        }
        prev = &c;
    }
    u.unit.lastChunk = prev;
}

// A short flat clause and a phrase of four morae or more that begins with a dependent noun read
// as one phrase with the noun's nucleus; an accented clause or one of five morae keeps apart.
TEST(Phrasing, ShortFlatClauseJoinsALongDependentNounPhrase) {
    struct Case {
        const char* verb;
        int8_t verbAccent;
        const char* expected;
    };
    const Case kCases[] = {
        {"ヘラス", 0, "ヘラスタメ’ニワ　ムズカシ＊イ，"},
        {"ヘラス", 1, "ヘ’ラス　タメ＊ニワ　ムズカシ＊イ，"},
        {"ヘラシタイ", 0, "ヘラシ％タイ　タメ’ニワ　ムズカシ＊イ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word(c.verb).accent(c.verbAccent).klass(6, 1),
                    word("タメ").accent(2).klass(1, 3), word("ニワ").accent(0).klass(9),
                    word("ムズカシイ").accent(4).klass(7)});
        groupChunks(u, {1, 2, 1});
        for (int i = 0; i < 2; ++i) {
            u.chunks[i].target = &u.chunks[i + 1];
            u.chunks[i].relationType = 1;
        }
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

using A = std::array<uint8_t, 8>;  // A1, A2, F0, F1, F2, V0, V1, V2

// A word that accents the clause before it after a verb (the dependent noun の: F1 = 3, V1 = 0)
// does so whether the two were combined in one chunk or merged from two phrases, and only
// after a predicate. A dependent noun with a nucleus of its own (とき: F1 = 3, V1 = 1) takes the
// pair's nucleus after a flat verb too, and leaves an accented verb's.
TEST(PhraseAccent, ContextPairOfAnyWordAfterAPredicate) {
    const A no{0, 0, 0, 3, 0, 0, 0, 0};
    const A toki{0, 0, 5, 3, 0, 0, 1, 0};
    const W noNoun = word("ノ").accent(0).klass(1, 3).partOfSpeech(3);
    const W tokiNoun = word("トキ").accent(2).klass(1, 3).partOfSpeech(3);
    struct Case {
        W first;
        W noun;
        A attributes;
        bool twoChunks;
        const char* expected;
    };
    const Case kCases[] = {
        {word("キク").accent(0).klass(6, 1), noNoun, no, false, "キ％ク＊ノワ，"},
        {word("キク").accent(0).klass(6, 1), noNoun, no, true, "キ％ク＊ノワ，"},
        {word("キク").accent(1).klass(6, 1), noNoun, no, true, "キ％＊クノワ，"},
        {word("ハシ").accent(0).klass(1), noNoun, no, true,
         "ハシノワ，"},  // after a noun: no accent
        {word("スル").accent(0).klass(6, 1), tokiNoun, toki, true, "スルト＊キワ，"},
        {word("ミル").accent(1).klass(6, 1), tokiNoun, toki, false, "ミ＊ルトキワ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({c.first, c.noun, word("ワ").accent(0).klass(9).partOfSpeech(279)});
        std::memcpy(u.nodes[1].accentAttributes, c.attributes.data(), 8);
        if (c.twoChunks)
            groupChunks(u, {1, 2});
        else
            groupChunks(u, {3});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// A subsidiary verb (A1 = 4) joins a flat te-form whatever its length; after an accented
// te-form, or as an ordinary verb, it keeps its own phrase.
TEST(Phrasing, FlatTeFormJoinsTheSubsidiaryVerb) {
    struct Case {
        uint8_t verbAccent, a1;
        const char* particle;
        const char* expected;
    };
    const Case kCases[] = {
        {0, 4, "デ", "ヨンデクダサ’イ，"},
        {2, 4, "デ", "ヨ’ンデ　クダサ＊イ，"},
        {0, 0, "デ", "ヨンデ　クダサ＊イ，"},
        {0, 4, "ニ", "ヨンニ　クダサ＊イ，"},  // not a te-form
    };
    for (const Case& c : kCases) {
        TestUnit u({word("ヨン").accent(c.verbAccent).klass(6, 1),
                    word(c.particle).accent(0).klass(9).partOfSpeech(277),
                    word("クダサ").accent(3).klass(6, 1).partOfSpeech(98),
                    word("イ").accent(0).klass(13, 1).partOfSpeech(472)});
        u.nodes[2].accentAttributes[kA1] = c.a1;
        groupChunks(u, {2, 2});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// The dependent いる after a te-form, taken by the analysis as a verb of its own (the polite いま
// of います, or the ichidan stem いて), reads in one phrase with the te-form: with the te-form's
// nucleus after an accented verb, with that of ます after a flat one. Another verb after a
// te-form keeps its own phrase.
TEST(Phrasing, TeFormAndDependentIruReadAsOnePhrase) {
    struct Case {
        uint8_t verbAccent;
        const char* second;
        uint16_t secondPos;
        const char* expected;
    };
    const Case kCases[] = {
        {0, "イマ", 93, "ヨンデイマシ％タ，"},    {2, "イマ", 93, "ヨ’ンデイマシ％タ，"},
        {2, "イテ", 99, "ヨ’ンデイテシ％タ，"},   {0, "イカ", 93, "ヨンデ　イカシ％タ，"},
        {2, "イカ", 93, "ヨ’ンデ　イカシ％タ，"}, {2, "イテ", 98, "ヨ’ンデ　イテシ％タ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("ヨン").accent(c.verbAccent).klass(6, 1),
                    word("デ").accent(0).klass(9).partOfSpeech(277),
                    word(c.second).accent(0).klass(6, 1).partOfSpeech(c.secondPos),
                    word("シタ").accent(0).klass(13, 1).partOfSpeech(427)});
        groupChunks(u, {2, 2});
        u.chunks[0].target = &u.chunks[1];
        u.chunks[0].relationType = 1;
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// A case or binding particle that the analysis keeps in one chunk with the verb after it ends a
// phrase there; the particle of a te-form and the quoting と stay with the verb.
TEST(Phrasing, ParticleInsideAChunkEndsAPhraseBeforeTheVerb) {
    struct Case {
        const char* particle;
        uint16_t pos;
        uint8_t verbClass, verbSubclass;
        const char* expected;
    };
    const Case kCases[] = {
        {"ヲ", 252, 6, 5, "ベンキョーヲ　シマス，"},    // object and する
        {"ニ", 253, 6, 5, "ベンキョーニシマス，"},      // a light する joins its complement
        {"ワ", 279, 12, 4, "ベンキョーワ　シマス，"},   // ては|いけない
        {"ガ", 250, 7, 0, "ベンキョーガ＆　シマス，"},  // an adjective
        {"テ", 276, 12, 4, "ベンキョーテシマス，"},     // te-form and subsidiary verb
        {"ッテ", 271, 12, 4, "ベンキョーッテシマス，"},
        {"ト", 255, 6, 5, "ベンキョートシマス，"},   // として, とする
        {"ヲ", 252, 1, 0, "ベンキョーヲシ’マス，"},  // not a verb
    };
    for (const Case& c : kCases) {
        TestUnit u({word("ベンキョー").accent(0).klass(1, 1).partOfSpeech(2),
                    word(c.particle).accent(0).klass(9).partOfSpeech(c.pos),
                    word("シ").accent(0).klass(c.verbClass, c.verbSubclass).partOfSpeech(110),
                    word("マス").accent(0).klass(10).partOfSpeech(231)});
        groupChunks(u, {4});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// An accented verbal noun and a form of する after it read as two phrases when the ending brings
// a nucleus of its own (マ’ンゾク|シマ’ス, ド’リョク|スベ’キダ), so that the noun keeps its
// nucleus; before a plain ending (した, する, して) the two read as one phrase with the noun's
// nucleus (キ’フシタ). A flat noun, another noun, or the passive stem さ joins the verb (the last
// two keeping the noun's nucleus, ＊ before a pause).
TEST(Phrasing, AccentedVerbalNounKeepsItsOwnPhraseBeforeSuru) {
    struct Case {
        int8_t nounAccent;
        uint16_t nounPos, suruPos;
        const char* ending;
        uint16_t endingPos;
        const char* expected;
    };
    const Case kCases[] = {
        {1, 2, 110, "マス", 231, "マ’ンゾク　シマス，"},
        {1, 2, 111, "ベキ", 389, "マ’ンゾク　シベキ，"},
        {1, 2, 108, "ナイ", 150, "マ’ンゾク　シナイ，"},
        {1, 2, 113, "バ", 284, "マ’ンゾク　シバ，"},
        {1, 2, 110, "タ", 197, "マ＊ンゾクシ％タ，"},
        {1, 2, 111, "ト", 255, "マ＊ンゾクシ％ト，"},
        {0, 2, 110, "マス", 231, "マンゾクシマス，"},
        {1, 1, 110, "タ", 197, "マ＊ンゾクシ％タ，"},
        {1, 2, 107, "タ", 197, "マ＊ンゾクシ％タ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("マンゾク").accent(c.nounAccent).klass(1, 1).partOfSpeech(c.nounPos),
                    word("シ").accent(0).klass(6, 5).partOfSpeech(c.suruPos),
                    word(c.ending).accent(0).klass(10).partOfSpeech(c.endingPos)});
        groupChunks(u, {3});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected)
            << int{c.nounAccent} << " " << c.nounPos << " " << c.suruPos << " " << c.ending;
    }
}

// A prefix that points at or stands against its noun (本, 当, 現, 元, 反) starts the noun's own
// phrase; one that compounds with it (新) does not, nor does one before a word other than a noun.
TEST(Phrasing, ReferentialPrefixEndsAPhraseBeforeItsNoun) {
    struct Case {
        const char* surface;
        const char* reading;
        uint8_t nounClass;
        const char* expected;
    };
    const Case kCases[] = {
        {"本", "ホン", 1, "ホン　ロンブン，"}, {"当", "トー", 1, "トー　ロンブン，"},
        {"反", "ハン", 1, "ハン　ロンブン，"}, {"新", "シン", 1, "シンロ’ンブン，"},
        {"本", "ホン", 6, "ホンロンブ＊ン，"},
    };
    for (const Case& c : kCases) {
        W prefix = word(c.reading).accent(0).klass(1, 1).partOfSpeech(82);
        prefix.surface = c.surface;
        TestUnit u({prefix, word("ロンブン").accent(0).klass(c.nounClass).partOfSpeech(1)});
        groupChunks(u, {2});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// A short flat phrase in a particle other than の does not merge into the phrase of a noun, a verb
// or an adjective that its chunk is linked to; it still merges into a light word, and the phrase
// of a te-form or of the quoting と merges into a verb.
TEST(Phrasing, PhraseInAParticleKeepsApartFromTheContentWordAfterIt) {
    struct Case {
        const char* particle;
        uint16_t pos;
        uint8_t nextClass;
        const char* expected;
    };
    const Case kCases[] = {
        {"ニ", 253, 1, "サクラニ　ヤマ’ダ，"},    {"デ", 258, 1, "サクラデ　ヤマ’ダ，"},
        {"ニ", 253, 3, "サクラニ　ヤマ’ダ，"},  // a determiner
        {"ガ", 250, 6, "サクラガ＆　ヤマ＊ダ，"}, {"ニ", 253, 7, "サクラニ　ヤマ＊ダ，"},
        {"ノ", 251, 1, "サクラノ　ヤマ’ダ，"},  // the genitive keeps apart from its noun too
        {"ガ", 250, 10, "サクラガ＆ヤマ’ダ，"},   {"ト", 255, 6, "サクラトヤマ’ダ，"},
        {"テ", 276, 6, "サクラテヤマ’ダ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("サクラ").accent(0).klass(c.pos == 276 ? 6 : 1),
                    word(c.particle).accent(0).klass(9).partOfSpeech(c.pos),
                    word("ヤマダ").accent(2).klass(c.nextClass)});
        groupChunks(u, {2, 1});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// A number starts its own phrase after a noun or a name in the same chunk, but not after a
// prefix (第) or another number.
TEST(Phrasing, NumberStartsItsOwnPhraseAfterANoun) {
    struct Case {
        uint8_t cls;
        uint16_t pos;
        const char* expected;
    };
    const Case kCases[] = {
        {1, 1, "サイテー　ロク，"},
        {8, 1, "サイテー　ロク，"},
        {2, 21, "サイテーロ’ク，"},
        {14, 12, "サイテーロ’ク，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("サイテー").accent(0).klass(c.cls).partOfSpeech(c.pos),
                    word("ロク").accent(0).klass(14).partOfSpeech(12)});
        groupChunks(u, {2});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << int{c.cls} << " " << c.pos;
    }
}

// ある of である keeps its own phrase after a dependent noun or べき, not after another noun.
TEST(Phrasing, AruOfTheCopulaAfterADependentNounStartsAPhrase) {
    struct Case {
        uint8_t subclass;
        uint16_t pos;
        const char* expected;
    };
    const Case kCases[] = {
        {3, 3, "コトデ　アル，"},
        {0, 389, "コトデ　アル，"},
        {0, 1, "コトデアル，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("コト").accent(0).klass(1, c.subclass).partOfSpeech(c.pos),
                    word("デ").accent(0).klass(10).partOfSpeech(220),
                    word("アル").accent(0).klass(10).partOfSpeech(184)});
        groupChunks(u, {3});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.pos;
    }
}

// A form of する after a complement in に reads in one phrase with it, even across the chunks of
// the analysis; after a dependent noun or よう (ことにする, ようにする), or with another verb, the
// verb starts its own phrase.
TEST(Phrasing, SuruJoinsItsComplementInNi) {
    struct Case {
        uint16_t nounPos;
        uint8_t nounSubclass;
        uint16_t verbPos;
        bool twoChunks;
        const char* expected;
    };
    const Case kCases[] = {
        {1, 1, 110, false, "マンタンニシマス，"},     {1, 1, 114, false, "マンタンニシマス，"},
        {1, 1, 110, true, "マンタンニシマス，"},      {1, 3, 110, false, "マンタンニ　シマス，"},
        {130, 1, 110, false, "マンタンニ　シマス，"}, {1, 1, 90, false, "マンタンニ　シマス，"},
        {1, 1, 90, true, "マンタンニ　シマス，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("マンタン").accent(0).klass(1, c.nounSubclass).partOfSpeech(c.nounPos),
                    word("ニ").accent(0).klass(9).partOfSpeech(253),
                    word("シ").accent(0).klass(6, 5).partOfSpeech(c.verbPos),
                    word("マス").accent(0).klass(10).partOfSpeech(231)});
        if (c.twoChunks)
            groupChunks(u, {2, 2});
        else
            groupChunks(u, {4});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.nounPos << " " << c.verbPos << " " << c.twoChunks;
    }
}

// The dependent いる after the te-form of an accented verb starts a phrase of its own where an
// ending with a nucleus of its own follows it (ない, の, ので, ば); after a flat verb, or with no
// such ending, the te-form and いる stay one phrase. The analysis gives ている either as particle
// and dependent verb or as dependent word and conjugation ending.
TEST(Phrasing, IruWithItsOwnNucleusAfterAnAccentedTeForm) {
    struct Case {
        int8_t verbAccent;
        uint8_t teClass, iClass;
        const char* ending;
        uint16_t endingPos;
        const char* expected;
    };
    const Case kCases[] = {
        {1, 9, 12, "ナイ", 150, "モ’ッテ　イナイ，"},
        {1, 12, 13, "ナイ", 150, "モッテ　イナイ，"},  // テ without attributes here
        {1, 9, 12, "ノデ", 282, "モ’ッテ　イノデ，"},
        {1, 9, 12, "バ", 284, "モ’ッテ　イバ，"},
        {0, 9, 12, "ナイ", 150, "モッテイナイ，"},
        {0, 12, 13, "ナイ", 150, "モッテ＊イナイ，"},
        {1, 9, 12, "ト", 278, "モ＊ッテイト，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("モ").accent(c.verbAccent).klass(6, 1).partOfSpeech(94),
                    word("ッ").accent(0).klass(13).partOfSpeech(434),
                    word("テ").accent(0).klass(c.teClass).partOfSpeech(c.teClass == 9 ? 276 : 59),
                    word("イ").accent(0).klass(c.iClass, c.iClass == 12 ? 4 : 1).partOfSpeech(67),
                    word(c.ending).accent(0).klass(10).partOfSpeech(c.endingPos)});
        groupChunks(u, {5});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << int{c.verbAccent} << " " << int{c.teClass} << " "
                                          << int{c.iClass} << " " << c.ending;
    }
}

// The conjectural だろう and でしょう after a verb, an adjective, an auxiliary or the dependent
// noun ん start their own phrase with the nucleus on their second mora, and so do もの and だけ
// after a predicate; the long conjunctive particles けれども and どころか start one too, the
// short けど does not. After a noun they all stay in its phrase.
TEST(Phrasing, WordsWithTheirOwnNucleusStartAPhraseAfterAPredicate) {
    struct Case {
        const char* first;
        uint8_t firstClass, firstSubclass;
        const char* second;
        uint16_t secondPos;
        const char* expected;
    };
    const Case kCases[] = {
        {"クル", 6, 1, "ダロ", 217, "クル　ダロ＊ウ，"},
        {"ナイ", 10, 0, "ダロ", 222, "ナイ　ダロ’ウ，"},
        {"スルン", 1, 3, "ダロ", 222, "スルン　ダロ’ウ，"},
        {"ガクセー", 1, 0, "ダロ", 222, "ガク％セーダロウ，"},
        {"クル", 6, 1, "ダロ", 221, "クルダロウ，"},  // not a conjecture
        {"クル", 6, 1, "モノ", 298, "クル　モノ＊ウ，"},
        {"クル", 6, 1, "ダケ", 299, "クル　ダケ＊ウ，"},
        {"ガクセー", 1, 0, "ダケ", 299, "ガク％セーダケウ，"},
        {"クル", 6, 1, "ケレドモ", 272, "クル　ケレドモウ，"},
        {"クル", 6, 1, "ケド", 272, "クルケドウ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u(
            {word(c.first).accent(0).klass(c.firstClass, c.firstSubclass),
             word(c.second)
                 .accent(0)
                 .klass(c.secondPos == 217 || c.secondPos == 222 || c.secondPos == 221 ? 10 : 9)
                 .partOfSpeech(c.secondPos),
             word("ウ").accent(0).klass(10).partOfSpeech(167)});
        groupChunks(u, {3});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.first << " " << c.second;
    }
}

// ない and ある after the continuative く of an adjective start their own phrase; another
// auxiliary after it, or ない after another ending, stays in the adjective's phrase.
TEST(Phrasing, NegationOrAruAfterAnAdjectivesKuStartsAPhrase) {
    struct Case {
        uint16_t endingPos;
        uint16_t auxiliaryPos;
        const char* expected;
    };
    const Case kCases[] = {
        {493, 150, "オカ’シ％ク　ナイ，"},
        {493, 189, "オカ’シ％ク　ナイ，"},
        {493, 197, "オカ＊シ％クナイ，"},
        {494, 150, "オカ＊シ％クナイ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("オカシ").accent(2).klass(7).partOfSpeech(126),
                    word("ク").accent(0).klass(13, 5).partOfSpeech(c.endingPos),
                    word("ナイ").accent(0).klass(10).partOfSpeech(c.auxiliaryPos)});
        groupChunks(u, {3});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.endingPos << " " << c.auxiliaryPos;
    }
}

// なる after に and なら after ば start their own phrase even where the analysis took them as an
// auxiliary or a particle; another auxiliary after に stays.
TEST(Phrasing, NaruAfterNiOrBaStartsAPhrase) {
    struct Case {
        const char* particle;
        uint16_t particlePos;
        uint16_t verbPos;
        const char* expected;
    };
    const Case kCases[] = {
        {"ニ", 253, 384, "ビョーキニ　ナル，"}, {"バ", 284, 213, "ビョーキバ　ナル，"},
        {"ニ", 253, 296, "ビョーキニ　ナル，"}, {"ニ", 253, 197, "ビョーキニナル，"},
        {"ガ", 250, 384, "ビョーキガ＆ナル，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("ビョーキ").accent(0).klass(1),
                    word(c.particle).accent(0).klass(9).partOfSpeech(c.particlePos),
                    word("ナル").accent(0).klass(10).partOfSpeech(c.verbPos)});
        groupChunks(u, {3});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.particle << " " << c.verbPos;
    }
}

// An auxiliary right after an adverb stands for a verb of its own and starts a phrase; the
// copula and the past た stay in the adverb's phrase.
TEST(Phrasing, AuxiliaryAfterAnAdverbStartsAPhrase) {
    struct Case {
        uint16_t auxiliaryPos;
        const char* expected;
    };
    const Case kCases[] = {
        {148, "ゼンゼン　ナカッ，"},
        {188, "ゼンゼン　ナカッ，"},
        {220, "ゼンゼンナカッ，"},
        {197, "ゼンゼンナカッ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("ゼンゼン").accent(0).klass(2),
                    word("ナカッ").accent(0).klass(10).partOfSpeech(c.auxiliaryPos)});
        groupChunks(u, {2});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.auxiliaryPos;
    }
}

// もの, which the analysis may give as the particle も and the の after it, starts a phrase after a
// predicate with the nucleus on ノ, as the one word does; after a noun, も stays in its phrase.
TEST(Phrasing, MonoSplitByTheAnalysisStartsAPhraseAfterAPredicate) {
    struct Case {
        uint8_t firstClass;
        const char* expected;
    };
    const Case kCases[] = {
        {6, "クル　モノ＊デス，"},
        {1, "クルモ’ノデス，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("クル").accent(0).klass(c.firstClass),
                    word("モ").accent(0).klass(9).partOfSpeech(298),
                    word("ノ").accent(0).klass(9).partOfSpeech(251),
                    word("デス").accent(0).klass(10).partOfSpeech(221)});
        groupChunks(u, {4});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << int{c.firstClass};
    }
}

// A pronoun and a noun after it keep two phrases; a noun before a noun, or a pronoun before a
// dependent noun, does not start one.
TEST(Phrasing, PronounKeepsItsOwnPhraseBeforeANoun) {
    struct Case {
        uint16_t firstPos;
        uint8_t secondSubclass;
        const char* expected;
    };
    const Case kCases[] = {
        {4, 1, "ミンナ　ウ’ンメーニ，"},
        {4, 0, "ミンナ　ウ’ンメーニ，"},
        {1, 1, "ミンナウ’ンメーニ，"},
        {4, 3, "ミンナウ’ンメーニ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("ミンナ").accent(0).klass(1).partOfSpeech(c.firstPos),
                    word("ウンメー").accent(1).klass(1, c.secondSubclass).partOfSpeech(1),
                    word("ニ").accent(0).klass(9).partOfSpeech(253)});
        groupChunks(u, {3});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.firstPos << " " << int{c.secondSubclass};
    }
}

// という before a noun reads with the quotation, and the noun starts the next phrase, even where
// the analysis ends a chunk after と; before a dependent noun or a particle the boundary stays.
TEST(Phrasing, ToIuReadsWithTheQuotationBeforeANoun) {
    struct Case {
        uint8_t nextClass, nextSubclass;
        uint16_t nextPos;
        const char* expected;
    };
    const Case kCases[] = {
        {1, 1, 1, "ガチャ’ントイウ　オト＊デ，"},
        {1, 3, 3, "ガチャ’ント　イウオ＊トデ，"},
        {9, 0, 279, "ガチャ’ント　イウオト＊デ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u(
            {word("ガチャン").accent(2).klass(21).partOfSpeech(21),
             word("ト").accent(0).klass(9).partOfSpeech(255),
             word("イ").accent(0).klass(6, 1).partOfSpeech(90),
             word("ウ").accent(0).klass(13, 2).partOfSpeech(404),
             word("オト").accent(2).klass(c.nextClass, c.nextSubclass).partOfSpeech(c.nextPos),
             word("デ").accent(0).klass(9).partOfSpeech(258)});
        groupChunks(u, {2, 4});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << int{c.nextClass} << " " << int{c.nextSubclass};
    }
}

// A determiner and a dependent noun or よう after it make one phrase: an accented determiner
// keeps its nucleus, a flat one takes the noun's. A determiner before a plain noun accented on
// its first mora keeps apart.
TEST(Phrasing, DeterminerJoinsADependentNoun) {
    struct Case {
        const char* det;
        int8_t detAccent;
        uint8_t nounSubclass;
        uint16_t nounPos;
        const char* expected;
    };
    const Case kCases[] = {
        {"ソノ", 0, 3, 3, "ソノヨ’ーナ，"},
        {"ドノ", 1, 3, 3, "ド’ノヨーナ，"},
        {"コノ", 0, 0, 130, "コノヨ’ーナ，"},
        {"ソノ", 0, 1, 1, "ソノ　ヨ’ーナ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word(c.det).accent(c.detAccent).klass(1).partOfSpeech(24),
                    word("ヨー").accent(1).klass(1, c.nounSubclass).partOfSpeech(c.nounPos),
                    word("ナ").accent(0).klass(9).partOfSpeech(216)});
        groupChunks(u, {1, 2});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.det << " " << c.nounPos;
    }
}

// A verb stem or verbal noun with the honorific お or ご (a prefix word or part of the word) reads
// in one phrase with ください, whose nucleus stays; without the prefix the two keep apart.
TEST(Phrasing, HonorificStemJoinsKudasai) {
    struct Case {
        bool prefixWord;
        const char* stem;
        const char* surface;
        const char* expected;
    };
    const Case kCases[] = {
        {true, "スワリ", "座り", "オスワリクダサ’イ，"},
        {false, "スワリ", "座り", "スワリ　クダサ＊イ，"},
        {false, "オツタエ", "お伝え", "オツ％タエクダサ’イ，"},
        {false, "ゴエンリョ", "ご遠慮", "ゴエンリョクダサ’イ，"},
    };
    for (const Case& c : kCases) {
        std::vector<W> words;
        if (c.prefixWord) words.push_back(word("オ").accent(0).klass(11).partOfSpeech(80));
        W stem = word(c.stem).accent(0).klass(1, 1).partOfSpeech(1);
        stem.surface = c.surface;
        words.push_back(stem);
        words.push_back(word("クダサ").accent(3).klass(6, 1).partOfSpeech(98));
        words.push_back(word("イ").accent(0).klass(13, 1).partOfSpeech(472));
        TestUnit u(words);
        groupChunks(u, {static_cast<int>(words.size()) - 2, 2});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.prefixWord;
    }
}

// The auxiliary ない and a dependent noun after it read as one phrase, keeping the clause's
// nucleus where it has one; a plain noun after ない keeps its own phrase.
TEST(Phrasing, NegativeClauseJoinsADependentNoun) {
    struct Case {
        int8_t verbAccent;
        uint8_t nounSubclass;
        const char* expected;
    };
    const Case kCases[] = {
        {1, 3, "コ＊ナイコトガ＆，"},
        {0, 3, "コナイコト＊ガ＆，"},
        {1, 1, "コ’ナイ　コト＊ガ＆，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({word("コ").accent(c.verbAccent).klass(6, 1).partOfSpeech(102),
                    word("ナイ").accent(1).klass(10).partOfSpeech(150),
                    word("コト").accent(2).klass(1, c.nounSubclass).partOfSpeech(3),
                    word("ガ").accent(0).klass(9).partOfSpeech(250)});
        groupChunks(u, {2, 2});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << int{c.verbAccent} << " " << int{c.nounSubclass};
    }
}

// A flat noun phrase in に reads in one phrase with the verb of a compound particle written in
// kana (について, によって) or with 対 and 関; after an accented noun, or before a verb of its
// own sense (着いて), the verb keeps its phrase.
TEST(Phrasing, CompoundParticleVerbJoinsAFlatPhraseInNi) {
    struct Case {
        int8_t nounAccent;
        const char* verb;
        const char* surface;
        const char* expected;
    };
    const Case kCases[] = {
        {0, "ツイテ", "ついて", "モンダイニツ’イテ，"},
        {1, "ツイテ", "ついて", "モ’ンダイニ　ツ＊イテ，"},
        {0, "ツイテ", "着いて", "モンダイニ　ツ＊イテ，"},
        {0, "ヨッテ", "よって", "モンダイニヨ’ッテ，"},
        {0, "タイシテ", "対して", "モンダイニタ’イシ％テ，"},
        {0, "ツケテ", "つけて", "モンダイニ　ツ％＊ケテ，"},
    };
    for (const Case& c : kCases) {
        W verb = word(c.verb).accent(1).klass(6, 1).partOfSpeech(99);
        verb.surface = c.surface;
        TestUnit u({word("モンダイ").accent(c.nounAccent).klass(1, 1).partOfSpeech(1),
                    word("ニ").accent(0).klass(9).partOfSpeech(253), verb});
        groupChunks(u, {2, 1});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << int{c.nounAccent} << " " << c.surface;
    }
}

// Verb and adjective forms whose nucleus the neighbouring word decides.
TEST(PhraseAccent, NucleiInVerbAndAdjectiveForms) {
    struct Case {
        std::vector<W> words;
        uint8_t endingA;  // attribute byte a of the second word
        const char* expected;
    };
    const Case kCases[] = {
        // An adjective accented on its stem's last mora moves it back before く, whatever
        // the stem's length, but an adjective in -ない keeps it on ナ.
        {{word("ヨワ").accent(2).klass(7), word("ク").accent(0).klass(13, 5).partOfSpeech(493)},
         2,
         "ヨ＊ワク，"},
        {{word("アカル").accent(3).klass(7), word("ク").accent(0).klass(13, 5).partOfSpeech(493)},
         2,
         "アカ＊ルク，"},
        {{word("オサナ").accent(3).klass(7), word("ク").accent(0).klass(13, 5).partOfSpeech(493)},
         2,
         "オサナ＊ク，"},
        // The passive of a flat verb stays flat; after an accented verb a one-mora passive
        // leaves the nucleus before it ahead of た.
        {{word("トメ").accent(0).klass(6, 2).partOfSpeech(99),
          word("ラレ").accent(1).klass(12, 4).partOfSpeech(41),
          word("タ").accent(0).klass(10).partOfSpeech(197)},
         0,
         "トメラレタ，"},
        {{word("イジ").accent(2).klass(6, 1).partOfSpeech(98),
          word("ラ").accent(0).klass(13, 1).partOfSpeech(463),
          word("レ").accent(0).klass(12, 4).partOfSpeech(41),
          word("タ").accent(0).klass(10).partOfSpeech(197)},
         1,
         "イジラ＊レタ，"},
        // The past of ない after a flat verb carries the nucleus on its first mora; after an
        // accented verb the verb's stays.
        {{word("イワ").accent(0).klass(6, 1), word("ナカッ").accent(1).klass(10).partOfSpeech(148),
          word("タ").accent(0).klass(10).partOfSpeech(197)},
         0,
         "イワナ＊カッタ，"},
        {{word("カカ").accent(1).klass(6, 1), word("ナカッ").accent(1).klass(10).partOfSpeech(148),
          word("タ").accent(0).klass(10).partOfSpeech(197)},
         0,
         "カ＊カナカッタ，"},
        // So does the te-form of ない; before anything else なく adds no nucleus of its own.
        {{word("イワ").accent(0).klass(6, 1), word("ナク").accent(1).klass(10).partOfSpeech(149),
          word("テ").accent(0).klass(9).partOfSpeech(276)},
         0,
         "イワナ＊ク％テ，"},
        {{word("イワ").accent(0).klass(6, 1), word("ナク").accent(1).klass(10).partOfSpeech(149),
          word("ナル").accent(0).klass(6, 1).partOfSpeech(98)},
         0,
         "イワナクナ＊ル，"},
    };
    for (const Case& c : kCases) {
        TestUnit u(c.words);
        groupChunks(u, {static_cast<int>(c.words.size())});
        u.nodes[1].attributeA = c.endingA;
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// An interrogative that begins its phrase loses its accent before も, directly or after に,
// と, へ or から, and so do the smallest quantities; でも keeps it, and so does a noun that
// only reads like an interrogative.
TEST(PhraseAccent, InterrogativeBeforeMoReadsFlat) {
    struct Case {
        std::vector<W> words;
        const char* expected;
    };
    const W mo = word("モ").accent(0).klass(9).partOfSpeech(298);
    const Case kCases[] = {
        {{word("ナニ").accent(1).klass(1).partOfSpeech(4), mo}, "ナニモ，"},
        {{word("ダレ").accent(1).klass(1).partOfSpeech(4),
          word("ニ").accent(0).klass(9).partOfSpeech(253), mo},
         "ダレニモ，"},
        {{word("ドコ").accent(1).klass(1).partOfSpeech(4),
          word("カラ").accent(0).klass(9).partOfSpeech(256), mo},
         "ドコカラモ，"},
        {{word("ドチラ").accent(1).klass(1).partOfSpeech(4),
          word("トモ").accent(0).klass(9).partOfSpeech(301)},
         "ドチラトモ，"},
        {{word("ヒトツ").accent(2).klass(1).partOfSpeech(1), mo}, "ヒ％トツモ，"},
        {{word("ダレ").accent(1).klass(1).partOfSpeech(4),
          word("デモ").accent(0).klass(9).partOfSpeech(299)},
         "ダ’レデモ，"},
        {{word("ダレ").accent(1).klass(1).partOfSpeech(4),
          word("ガ").accent(0).klass(9).partOfSpeech(250), mo},
         "ダ’レガ＆モ，"},
        {{word("ナン").accent(1).klass(1).partOfSpeech(1), mo}, "ナ’ンモ，"},
        {{word("イツ").accent(1).klass(1).partOfSpeech(4), mo}, "イ’ツモ，"},
        {{word("ナニ").accent(1).klass(1).partOfSpeech(4),
          word("ハ").accent(0).klass(9).partOfSpeech(279)},
         "ナ’ニハ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u(c.words);
        groupChunks(u, {static_cast<int>(c.words.size())});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// する after a noun keeps the noun's nucleus, and so do the passive and the dependent verb
// after it; a flat noun, or one accented on its last mora, leaves the phrase flat. (＊ marks
// the nucleus of a short phrase with a verb before a pause.) The accented nouns here are plain
// ones: an accented verbal noun starts a phrase apart from する (tested with the phrasing).
TEST(PhraseAccent, SuruAfterANounKeepsTheNounsNucleus) {
    struct Case {
        std::vector<W> words;
        const char* expected;
    };
    const W suru = word("スル").accent(0).klass(6, 5).partOfSpeech(111);
    const Case kCases[] = {
        {{word("ケンサ").accent(1).klass(1).partOfSpeech(1), suru}, "ケ＊ンサスル，"},
        {{word("ビックリ").accent(3).klass(1).partOfSpeech(1),
          word("シ").accent(0).klass(6, 5).partOfSpeech(110),
          word("タ").accent(0).klass(10).partOfSpeech(197)},
         "ビック＊リシ％タ，"},
        {{word("ベンキョー").accent(0).klass(1).partOfSpeech(2), suru}, "ベンキョースル，"},
        {{word("ソン").accent(2).klass(1).partOfSpeech(1), suru}, "ソンスル，"},
        {{word("ケンサ").accent(1).klass(1).partOfSpeech(2),
          word("サ").accent(0).klass(6, 5).partOfSpeech(107),
          word("レ").accent(0).klass(12, 4).partOfSpeech(41),
          word("ル").accent(0).klass(13, 2).partOfSpeech(481)},
         "ケ＊ンササレル，"},
        {{word("ジョーダン").accent(3).klass(1).partOfSpeech(2),
          word("ニ").accent(0).klass(9).partOfSpeech(253),
          word("シロ").accent(0).klass(6, 5).partOfSpeech(114)},
         "ジョーダ’ンニシロ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u(c.words);
        groupChunks(u, {static_cast<int>(c.words.size())});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// The quoting と and the clause-joining が after a flat verb form put the nucleus on the
// verb's last mora; after an accented verb, a noun or ない they add none (＊ marks the nucleus
// of a short phrase with a verb before a pause).
TEST(PhraseAccent, QuotingToAndJoiningGaAfterAFlatVerb) {
    struct Case {
        std::vector<W> words;
        const char* expected;
    };
    const W to = word("ト").accent(0).klass(9).partOfSpeech(255);
    const W ga = word("ガ").accent(0).klass(9).partOfSpeech(274);
    const Case kCases[] = {
        {{word("ノレ").accent(0).klass(6, 2).partOfSpeech(99),
          word("ル").accent(0).klass(13, 2).partOfSpeech(481), to},
         "ノレル＊ト，"},
        {{word("ス").accent(0).klass(6, 1).partOfSpeech(98),
          word("ル").accent(0).klass(13, 1).partOfSpeech(468), to},
         "スル＊ト，"},
        {{word("シ").accent(0).klass(6, 5).partOfSpeech(110),
          word("タ").accent(0).klass(10).partOfSpeech(197), ga},
         "シ％タ＊ガ＆，"},
        {{word("ミ").accent(1).klass(6, 2).partOfSpeech(99),
          word("ル").accent(0).klass(13, 2).partOfSpeech(481), to},
         "ミ＊ルト，"},
        {{word("ヤマ").accent(0).klass(1).partOfSpeech(1), to}, "ヤマト，"},
        {{word("イカ").accent(0).klass(6, 1).partOfSpeech(91),
          word("ナイ").accent(0).klass(10).partOfSpeech(150), to},
         "イカナイト，"},
    };
    for (const Case& c : kCases) {
        TestUnit u(c.words);
        groupChunks(u, {static_cast<int>(c.words.size())});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// A dependent verb after the te-form of an accented verb keeps that verb's nucleus; after a
// flat te-form, and for the passive or a compound verb (not a te-form), the earlier rules stand
// (＊ marks the nucleus of a short phrase with a verb before a pause).
TEST(PhraseAccent, DependentVerbAfterAnAccentedTeFormAddsNoNucleus) {
    struct Case {
        std::vector<W> words;
        const char* expected;
    };
    const W ta = word("タ").accent(0).klass(10).partOfSpeech(197);
    const W ki = word("キ").accent(0).klass(13, 1).partOfSpeech(410);
    const W tte = word("ッ").accent(0).klass(13, 1).partOfSpeech(466);
    const W te = word("テ").accent(0).klass(12, 4).partOfSpeech(59);
    const Case kCases[] = {
        {{word("フ").accent(1).klass(6, 1).partOfSpeech(98), tte, te, ki, ta}, "フ＊ッテキ％タ，"},
        {{word("シ").accent(0).klass(6, 1).partOfSpeech(98), tte, te, ki, ta}, "シッテ＊キ％タ，"},
        {{word("タテ").accent(2).klass(6, 2).partOfSpeech(99),
          word("ラレ").accent(0).klass(12, 4).partOfSpeech(41), ta},
         "タテラ＊レタ，"},
        {{word("ヨミ").accent(2).klass(6, 1).partOfSpeech(98),
          word("スギ").accent(0).klass(12, 4).partOfSpeech(60),
          word("ル").accent(0).klass(13, 2).partOfSpeech(481)},
         "ヨミスギ＆＊ル，"},
    };
    for (const Case& c : kCases) {
        TestUnit u(c.words);
        groupChunks(u, {static_cast<int>(c.words.size())});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// A statement ending in a noun and します keeps the noun's accent; a question, ました and a
// verb before ます keep the nucleus on マ (＊ marks the nucleus of a short phrase with a verb
// or a する before a pause).
TEST(PhraseAccent, StatementEndingInNounAndShimasuAddsNoNucleus) {
    struct Case {
        std::vector<W> words;
        const char* expected;
    };
    const W shi = word("シ").accent(0).klass(6, 5).partOfSpeech(110);
    const W masu = word("マス").accent(1).klass(10).partOfSpeech(231);
    const W shoukai = word("ショーカイ").accent(0).klass(1).partOfSpeech(2);
    const Case kCases[] = {
        {{shoukai, shi, masu, punct("。")}, "ショーカイシマス．"},
        {{word("リョーリ").accent(1).klass(1).partOfSpeech(1), shi, masu, punct("。")},
         "リョ＊ーリシマス％．"},
        {{shoukai, shi, masu, punct("？")}, "ショーカイシマ’ス？"},
        {{shoukai, shi, word("マシ").accent(1).klass(10).partOfSpeech(238),
          word("タ").accent(0).klass(10).partOfSpeech(197), punct("。")},
         "ショーカイシマ’シ％タ．"},
        {{word("イキ").accent(0).klass(6, 1).partOfSpeech(98), masu, punct("。")},
         "イキマ＊ス％．"},
    };
    // ます and まし as the dictionary gives them: after a verb the nucleus goes on マ, after a
    // particle too.
    const uint8_t kMasuAttributes[8] = {0, 0, 3, 5, 0, 1, 1, 0};
    for (const Case& c : kCases) {
        TestUnit u(c.words);
        for (WordNode& n : u.nodes)
            if (n.partOfSpeech() == 231 || n.partOfSpeech() == 238)
                std::memcpy(n.accentAttributes, kMasuAttributes, 8);
        groupChunks(u, {static_cast<int>(c.words.size())});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// A statement ending in です keeps the accent of what precedes: flat after a flat word, the
// earlier nucleus after an accented one; a question keeps the nucleus on デ.
TEST(PhraseAccent, StatementEndingInDesuAddsNoNucleus) {
    struct Case {
        std::vector<W> words;
        const char* expected;
    };
    const W desu = word("デス").accent(1).klass(10).partOfSpeech(221);
    const W yotei = word("ヨテー").accent(0).klass(1).partOfSpeech(2);
    const Case kCases[] = {
        {{yotei, desu, punct("。")}, "ヨテーデス．"},
        {{word("アメ").accent(1).klass(1).partOfSpeech(1), desu, punct("。")}, "ア’メデス％．"},
        {{yotei, desu, word("カ").accent(0).klass(9).partOfSpeech(307), punct("？")},
         "ヨテーデ’ス％カ？"},
    };
    // です as the dictionary gives it: after a noun its nucleus goes on デ.
    const uint8_t kDesuAttributes[8] = {0, 0, 3, 1, 3, 1, 0, 0};
    for (const Case& c : kCases) {
        TestUnit u(c.words);
        for (WordNode& n : u.nodes)
            if (n.partOfSpeech() == 221) std::memcpy(n.accentAttributes, kDesuAttributes, 8);
        groupChunks(u, {static_cast<int>(c.words.size())});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// After a prefix the word keeps its own accent; a flat word takes the nucleus on its first
// mora after a prefix with the value 1 (新, 再) and stays flat after one without (お).
TEST(PhraseAccent, FlatWordAfterAPrefixWithAValue) {
    struct Case {
        W prefix;
        uint8_t value;  // V0 of the prefix
        W noun;
        const char* expected;
    };
    const Case kCases[] = {
        {word("シン").klass(11), 1, word("テーアン").accent(0).klass(1), "シンテ’ーアン，"},
        {word("サイ").klass(11), 1, word("コーチク").accent(0).klass(1), "サイコ’ーチ％ク，"},
        {word("シン").klass(11), 1, word("ジダイ").accent(1).klass(1), "シンジ’ダイ，"},
        {word("オ").klass(11), 0, word("ジカン").accent(0).klass(1), "オジカン，"},
        {word("オ").klass(11), 0, word("タバコ").accent(1).klass(1), "オタ’バコ，"},
    };
    for (const Case& c : kCases) {
        TestUnit u({c.prefix, c.noun});
        u.nodes[0].accentAttributes[kA2] = 2;
        u.nodes[0].accentAttributes[kV0] = c.value;
        groupChunks(u, {2});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// ます and ない after a dependent verb keep the nucleus of an accented te-form before it; after
// a flat te-form ない leaves the chain flat, and ます, there or straight after a verb, takes its
// own (＊ marks the nucleus of a short phrase with a verb before a pause).
TEST(PhraseAccent, MasuAndNaiAfterADependentVerbKeepAnEarlierNucleus) {
    struct Case {
        std::vector<W> words;
        const char* expected;
    };
    const W te = word("テ").accent(0).klass(12, 4).partOfSpeech(59);
    const W i = word("イ").accent(0).klass(13, 1).partOfSpeech(411);
    const W mi = word("ミ").accent(0).klass(13, 1).partOfSpeech(411);
    const W masu = word("マス").accent(1).klass(10).partOfSpeech(231);
    const W nai = word("ナイ").accent(1).klass(10).partOfSpeech(150);
    const Case kCases[] = {
        {{word("ツヨメ").accent(2).klass(6, 2).partOfSpeech(99), te, i, masu}, "ツヨ’メテイマス，"},
        {{word("シッ").accent(0).klass(6, 1).partOfSpeech(98), te, i, masu}, "シッテイマ＊ス，"},
        {{word("カキ").accent(1).klass(6, 1).partOfSpeech(91), masu}, "カキマ＊ス，"},
        // After an accented te-form, いる before ない starts its own phrase (a phrasing rule);
        // another dependent verb keeps the te-form's nucleus.
        {{word("オモッ").accent(2).klass(6, 1).partOfSpeech(90), te, mi, nai}, "オモ’ッテミナイ，"},
        {{word("ヘッ").accent(0).klass(6, 1).partOfSpeech(98), te, i, nai}, "ヘッテイナイ，"},
    };
    const uint8_t kMasuAttributes[8] = {0, 0, 3, 5, 0, 1, 1, 0};
    const uint8_t kNaiAttributes[8] = {0, 0, 0, 4, 3, 0, 0, 1};
    for (const Case& c : kCases) {
        TestUnit u(c.words);
        for (WordNode& n : u.nodes) {
            if (n.partOfSpeech() == 231) std::memcpy(n.accentAttributes, kMasuAttributes, 8);
            if (n.partOfSpeech() == 150) std::memcpy(n.accentAttributes, kNaiAttributes, 8);
        }
        groupChunks(u, {static_cast<int>(c.words.size())});
        EXPECT_EQ(u.writeWithRules(0), 0);
        EXPECT_EQ(u.result(), c.expected) << c.expected;
    }
}

// Units of any shape: accents stay inside their phrases and nothing crashes.
TEST(PhraseAccent, RandomUnitsKeepAccentsInsidePhrases) {
    std::mt19937 rng(7);
    const char* readings[] = {"ア", "カン", "サッカー", "トウキョウ", "ガ", "ノ", "ヨミカキ"};
    for (int round = 0; round < 300; ++round) {
        std::vector<W> words;
        const int count = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < count; ++i) {
            W w = word(readings[rng() % 7]).accent(static_cast<uint8_t>(rng() % 5));
            w.klass(static_cast<uint8_t>(rng() % 16), static_cast<uint8_t>(rng() % 8));
            w.partOfSpeech(static_cast<uint16_t>(1 + rng() % 797));
            words.push_back(w);
        }
        TestUnit u(words);
        for (WordNode& n : u.nodes)
            for (uint8_t& a : n.accentAttributes) a = static_cast<uint8_t>(rng() % 16);
        for (size_t i = 0; i + 1 < u.chunks.size(); ++i) {
            if (rng() % 2) {
                u.chunks[i].target = &u.chunks[i + 1 + rng() % (u.chunks.size() - i - 1)];
                u.chunks[i].relationType = static_cast<uint16_t>(rng() % 8);
            }
        }
        ASSERT_EQ(prepareUnitNodes(u.unit), 0);
        applyBoundaryAndAccentRules(u.unit);
        int length = 0;
        for (WordNode* n = u.unit.firstNode; n != nullptr; n = n->next) {
            length += n->moraCount;
            if (!isBoundary(n->boundaryState) && n->next != nullptr) continue;
            EXPECT_GE(n->accentPosition, 0);
            EXPECT_LE(n->accentPosition, length) << round;
            length = 0;
        }
    }
}

}  // namespace
}  // namespace kvxlang
