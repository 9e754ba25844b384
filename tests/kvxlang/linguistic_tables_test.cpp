// The generated linguistic tables: the rows whose values the dictionary format fixes, the
// codes the connection matrix may hold, and the checksum that ties a dictionary built from the
// same data to these tables.
#include "kvxlang/dict/linguistic_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace kvxlang {
namespace {

std::string readFirstWord(const std::string& path) {
    std::ifstream f(path);
    std::string word;
    f >> word;
    return word;
}

std::string hex8(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

TEST(LinguisticTables, FixedRowsKeepTheirConnectionAttributesAndClasses) {
    struct Case {
        int code;
        uint8_t connection[8];
        uint16_t left;
        uint16_t right;
    };
    const Case kCases[] = {
        {1, {1, 1, 1, 1, 1, 1, 0, 0}, 1, 1},         {2, {1, 1, 1, 1, 1, 2, 0, 0}, 1, 2},
        {12, {1, 4, 0, 1, 4, 0, 0, 0}, 12, 12},      {99, {8, 1, 0, 8, 2, 0, 0, 0}, 33, 40},
        {126, {9, 0, 0, 9, 0, 0, 0, 0}, 38, 44},     {127, {10, 0, 0, 10, 1, 0, 0, 0}, 39, 45},
        {529, {20, 2, 0, 20, 2, 0, 0, 0}, 137, 297}, {530, {20, 1, 0, 20, 1, 0, 0, 0}, 136, 296},
        {531, {20, 2, 0, 20, 2, 0, 0, 0}, 137, 297}, {532, {20, 3, 0, 20, 3, 0, 0, 0}, 138, 298},
        {534, {20, 5, 0, 20, 5, 0, 0, 0}, 140, 300}, {535, {20, 1, 0, 20, 1, 0, 0, 0}, 136, 296},
    };
    for (const Case& c : kCases) {
        const PartOfSpeechEntry& e = kPartOfSpeechTable[c.code];
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(e.connection[i], c.connection[i]) << c.code << " byte " << i;
        EXPECT_EQ(e.leftClass, c.left) << c.code;
        EXPECT_EQ(e.rightClass, c.right) << c.code;
    }
}

TEST(LinguisticTables, ClassesAreInRangeAndUnusedCodesHaveNone) {
    EXPECT_EQ(kPartOfSpeechTable[0].leftClass, 0);
    for (int c = 1; c <= kMaxPartOfSpeech; ++c) {
        const PartOfSpeechEntry& e = kPartOfSpeechTable[c];
        EXPECT_LE(e.leftClass, kLeftClassCount) << c;
        EXPECT_LE(e.rightClass, kRightClassCount) << c;
        EXPECT_EQ(e.leftClass == 0, e.rightClass == 0) << "code " << c << " has one class only";
        EXPECT_EQ(e.connection[6], 0) << c;
        EXPECT_EQ(e.connection[7], 0) << c;
    }
}

TEST(LinguisticTables, MatrixHoldsOnlyConnectionCodes) {
    // 35 and 41 are the chunk-ending twins of 30/32 and 60..62 (same cost, a chunk boundary).
    const std::set<int> allowed = {0,  10, 12, 13, 17, 20, 30, 32, 35, 40, 41, 42, 44,
                                   45, 46, 47, 50, 53, 54, 55, 60, 61, 62, 70, 255};
    for (const auto& plane : kConnectionMatrix)
        for (const auto& row : plane)
            for (uint8_t code : row) ASSERT_TRUE(allowed.count(code)) << int(code);
}

TEST(LinguisticTables, StemsGlueToTheirEndingsOnly) {
    auto code = [](int following, int preceding) {
        const int l = kPartOfSpeechTable[following].leftClass;
        const int r = kPartOfSpeechTable[preceding].rightClass;
        return int(kConnectionMatrix[(l - 1) / 20][r - 1][(l - 1) % 20]);
    };
    struct Case {
        int stem;
        int ending;
        int expected;
    };
    const Case kCases[] = {
        {91, 410, 50},   // godan く stem + 連用形 き
        {98, 468, 50},   // godan る stem + 基本形 る
        {99, 481, 50},   // ichidan stem + る
        {126, 496, 50},  // adjective stem + い
        {116, 111, 50},  // サ変 stem + する
        {91, 468, 0},    // a く stem never takes a る-row ending
        {1, 410, 0},     // nor does a noun
    };
    for (const Case& c : kCases)
        EXPECT_EQ(code(c.ending, c.stem), c.expected) << c.stem << "+" << c.ending;
}

TEST(LinguisticTables, ChecksumMatchesTheGeneratedData) {
    // The generator records the checksum of the tables it wrote; a hand edit of a table or a
    // stale regeneration shows up here, and the dictionary source carries the same stamp.
    const std::string recorded =
        readFirstWord(KVX_SOURCE_DIR "/data/generated/tables-checksum.txt");
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(hex8(linguisticTablesChecksum()), recorded);
}

TEST(LinguisticTables, BuiltDictionarySourceBelongsToTheseTables) {
    std::ifstream f(KVX_BINARY_DIR "/data/system.src");
    if (!f) GTEST_SKIP() << "no dictionary built (data/build-system-dic.sh)";
    std::string line;
    std::getline(f, line);
    std::getline(f, line);
    EXPECT_EQ(line, "# tables " + hex8(linguisticTablesChecksum()));
}

}  // namespace
}  // namespace kvxlang
