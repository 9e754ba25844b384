// The reader of compiled MeCab dictionaries over a five-entry dictionary that MeCab's own
// compiler built (tiny_sys.dic), and over damaged copies of it.
#include "tools/jdic/mecab_sysdic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvxjdic {
namespace {

constexpr size_t kTokens = 72 + 5808;  // header + double array of the fixture

std::string fixture() {
    std::ifstream f(KVX_JDIC_FIXTURE, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void putU32(std::string& image, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + size_t(i)] = char(v >> (8 * i));
}

// Rewrites the magic after a change of size, as a consistent but damaged file would have it.
void fixMagic(std::string& image) {
    putU32(image, 0, uint32_t(image.size()) ^ 0xef718f77u);
}

struct Seen {
    std::string surface;
    int left, right, cost;
    std::string feature;
};

bool walk(const std::string& image, std::vector<Seen>* seen, std::string* error) {
    SysDic dic;
    if (!dic.open(image, error)) return false;
    return dic.forEachEntry(
        [&](std::string_view s, const SysDicToken& t, std::string_view f) {
            seen->push_back({std::string(s), t.leftId, t.rightId, t.cost, std::string(f)});
        },
        error);
}

TEST(MecabSysDic, WalksEverySurfaceInByteOrderWithItsTokens) {
    const std::string image = fixture();
    ASSERT_FALSE(image.empty()) << "fixture missing";
    SysDic dic;
    std::string error;
    ASSERT_TRUE(dic.open(image, &error)) << error;
    EXPECT_EQ(dic.header().charset, "UTF-8");
    EXPECT_EQ(dic.header().lexiconSize, 5u);
    std::vector<Seen> seen;
    ASSERT_TRUE(walk(image, &seen, &error)) << error;
    const Seen kExpected[] = {
        {"は", 0, 0, 100, "助詞,係助詞,*,*,*,*,は,ハ,ワ,0/1,名詞%F1"},
        {"橋", 0, 0, 5651, "名詞,一般,*,*,*,*,橋,ハシ,ハシ,2/2,C3"},
        {"橋", 0, 0, 8004, "名詞,一般,*,*,*,*,橋,バシ,バシ,2/2,C3"},
        {"橋本", 0, 0, 4000, "名詞,固有名詞,人名,姓,*,*,橋本,ハシモト,ハシモト,0/4,C1"},
        {"箸", 0, 0, 5000, "名詞,一般,*,*,*,*,箸,ハシ,ハシ,1/2,C3"},
    };
    ASSERT_EQ(seen.size(), std::size(kExpected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].surface, kExpected[i].surface) << i;
        EXPECT_EQ(seen[i].cost, kExpected[i].cost) << i;
        EXPECT_EQ(seen[i].feature, kExpected[i].feature) << i;
    }
}

TEST(MecabSysDic, DamagedFilesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        void (*damage)(std::string&);
        const char* reason;  // a fragment of the error
    };
    const Case kCases[] = {
        {"empty", [](std::string& s) { s.clear(); }, "shorter than"},
        {"truncated", [](std::string& s) { s.resize(s.size() - 10); }, "magic"},
        {"sections beyond the end",
         [](std::string& s) {
             putU32(s, 32, 1u << 30);  // feature bytes
             fixMagic(s);
         },
         "exceed"},
        {"user dictionary", [](std::string& s) { putU32(s, 8, 1); }, "not a system dictionary"},
        {"feature offset out of bounds",
         [](std::string& s) { putU32(s, kTokens + 16 + 8, 0x7fffffff); }, "feature offset"},
        {"unterminated feature",
         [](std::string& s) {
             s.back() = 'x';  // the last feature string loses its NUL
         },
         "not terminated"},
    };
    for (const Case& c : kCases) {
        std::string image = fixture();
        c.damage(image);
        std::vector<Seen> seen;
        std::string error;
        EXPECT_FALSE(walk(image, &seen, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(MecabSysDic, CyclicTrieLinksStopTheWalk) {
    // Two nodes that lead to each other under the byte 0x01: a naive walk never ends.
    std::string image = fixture();
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(image[at])) | uint32_t(uint8_t(image[at + 1])) << 8 |
               uint32_t(uint8_t(image[at + 2])) << 16 | uint32_t(uint8_t(image[at + 3])) << 24;
    };
    auto unitAt = [](uint32_t index) { return size_t(72) + size_t(index) * 8; };
    const uint32_t b0 = u32(unitAt(0));
    const uint32_t b1 = b0 + 40;
    ASSERT_LT(unitAt(b1 + 2) + 8, kTokens);
    putU32(image, unitAt(b0 + 2), b1);  // root --0x01--> node with base b1
    putU32(image, unitAt(b0 + 2) + 4, b0);
    putU32(image, unitAt(b1 + 2), b0);  // that node --0x01--> back to base b0
    putU32(image, unitAt(b1 + 2) + 4, b1);
    std::vector<Seen> seen;
    std::string error;
    EXPECT_FALSE(walk(image, &seen, &error));
    EXPECT_NE(error.find("corrupt trie"), std::string::npos) << error;
}

}  // namespace
}  // namespace kvxjdic
