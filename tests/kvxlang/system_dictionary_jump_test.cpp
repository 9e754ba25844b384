// Lookups in large blocks start at the entries of the text's second character; they must find
// exactly the words a walk of the whole block finds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kvxlang/dict/system_dictionary.h"
#include "lattice_test_support.h"

namespace kvxlang::testing {
namespace {

bool collect(void* context, const WordRecord& r) {
    auto* out = static_cast<std::multiset<std::string>*>(context);
    out->insert(std::string(r.surface, 2u * r.surfaceLength) + "/" +
                std::to_string(r.partOfSpeech));
    return true;
}

TEST(SystemDictionaryLookup, LargeBlocksFindEveryWordThatBeginsTheText) {
    // Many words that begin with "あ": enough for the block to be indexed.
    const char* kana[] = {"あ", "い", "う", "か", "き", "く", "さ", "し", "た", "な"};
    std::vector<std::string> words;
    std::string source;
    for (const char* b : kana) {
        for (const char* c : kana) {
            for (int pos : {10, 11, 12, 13, 14, 15}) {
                const std::string w = std::string("あ") + b + c;
                words.push_back(w + "/" + std::to_string(pos));
                source += w + "\tア\t0\t" + std::to_string(pos) + "\t-\t0\n";
            }
        }
        const std::string two = std::string("あ") + b;
        words.push_back(two + "/10");
        source += two + "\tア\t0\t10\t-\t0\n";
    }
    words.push_back("あ/10");
    source += "あ\tア\t0\t10\t-\t0\n";
    const std::vector<uint8_t> image = compileDictionary(source);
    SystemDictionary dictionary;
    ASSERT_EQ(dictionary.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);

    const char* kTexts[] = {"あ", "あい", "ああい", "あなな", "あしかく", "あぬ", "あさ", "あささ"};
    for (int round = 0; round < 2; ++round) {  // the second round uses the built index
        for (const char* t : kTexts) {
            const std::string text = sjis(t);
            std::vector<uint16_t> codes;
            for (size_t i = 0; i + 1 < text.size(); i += 2) {
                codes.push_back(static_cast<uint16_t>(static_cast<uint8_t>(text[i]) << 8 |
                                                      static_cast<uint8_t>(text[i + 1])));
            }
            std::multiset<std::string> found, expected;
            ASSERT_TRUE(dictionary.candidatesAt(codes.data(), codes.size(), 1, collect, &found));
            for (const std::string& w : words) {
                const std::string surface = sjis(w.substr(0, w.find('/')));
                if (text.compare(0, surface.size(), surface) == 0) {
                    expected.insert(surface + w.substr(w.find('/')));
                }
            }
            EXPECT_EQ(found, expected) << t;
        }
    }
}

}  // namespace
}  // namespace kvxlang::testing
