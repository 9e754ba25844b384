// Lookups in large blocks start at the entries of the text's second character, and in large
// groups of one second character at those of its third; they must find exactly the words a walk
// of the whole block finds.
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

std::vector<uint16_t> codesOf(const std::string& text) {
    std::vector<uint16_t> codes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        codes.push_back(static_cast<uint16_t>(static_cast<uint8_t>(text[i]) << 8 |
                                              static_cast<uint8_t>(text[i + 1])));
    }
    return codes;
}

// A dictionary of many words that begin with "あ", with the words it holds as "surface/pos".
struct Fixture {
    std::vector<std::string> words;
    std::string source;
    void add(const std::string& w, int pos) {
        words.push_back(w + "/" + std::to_string(pos));
        source += w + "\tア\t0\t" + std::to_string(pos) + "\t-\t0\n";
    }
};

void expectLookups(SystemDictionary& dictionary, const std::vector<std::string>& words,
                   const std::vector<const char*>& texts) {
    for (int round = 0; round < 2; ++round) {  // the second round uses the built index
        for (const char* t : texts) {
            const std::string text = sjis(t);
            const std::vector<uint16_t> codes = codesOf(text);
            std::multiset<std::string> found, expected;
            ASSERT_TRUE(dictionary.candidatesAt(codes.data(), codes.size(), 1, collect, &found));
            for (const std::string& w : words) {
                const std::string surface = sjis(w.substr(0, w.find('/')));
                if (text.compare(0, surface.size(), surface) == 0) {
                    expected.insert(surface + w.substr(w.find('/')));
                }
            }
            EXPECT_EQ(found, expected) << t << " round " << round;
        }
    }
}

TEST(SystemDictionaryLookup, LargeBlocksFindEveryWordThatBeginsTheText) {
    const char* kana[] = {"あ", "い", "う", "か", "き", "く", "さ", "し", "た", "な"};
    Fixture f;
    for (const char* b : kana) {
        for (const char* c : kana) {
            for (int pos : {10, 11, 12, 13, 14, 15}) f.add(std::string("あ") + b + c, pos);
        }
        f.add(std::string("あ") + b, 10);
    }
    // "あか" gets a group large enough for an index of its third characters, with words of two,
    // three and four characters.
    for (const char* c : kana) {
        for (const char* d : kana) {
            for (int pos : {10, 11, 12, 13, 14, 15}) f.add(std::string("あか") + c + d, pos);
        }
    }
    f.add("あか", 11);
    f.add("あ", 10);
    const std::vector<uint8_t> image = compileDictionary(f.source);
    SystemDictionary dictionary;
    ASSERT_EQ(dictionary.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
    expectLookups(
        dictionary, f.words,
        {"あ", "あい", "ああい", "あなな", "あしかく", "あぬ", "あさ", "あささ", "あか", "あかあ",
         "あかなな", "あかさし", "あかかかか", "あかぬ", "あかなぬ", "あかいう"});
}

TEST(SystemDictionaryLookup, AnotherImageAttachedLaterIsLookedUpAfresh) {
    const char* kana[] = {"あ", "い", "う", "か", "き", "く", "さ", "し", "た", "な"};
    Fixture first, second;
    for (const char* b : kana) {
        for (const char* c : kana) {
            for (int pos : {10, 11, 12, 13, 14, 15}) {
                first.add(std::string("あ") + b + c, pos);
                second.add(std::string("あ") + b + c, pos + 10);
            }
        }
    }
    second.add("あさ", 30);
    SystemDictionary dictionary;
    {
        const std::vector<uint8_t> image = compileDictionary(first.source);
        ASSERT_EQ(dictionary.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
        expectLookups(dictionary, first.words, {"あさし", "あかか"});
        dictionary.detach();
    }  // the first image is gone: nothing may point into it any more
    const std::vector<uint8_t> image = compileDictionary(second.source);
    ASSERT_EQ(dictionary.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
    expectLookups(dictionary, second.words, {"あさし", "あかか"});
}

}  // namespace
}  // namespace kvxlang::testing
