// Aligning a unit's JEITA phoneme string with its timed elements: katakana and romaji morae,
// the "カ゜" nasal g forms, devoicing and accent marks, boundaries that are marks rather than
// morae, and strings that do not align.
#include "kvxwave/api/phoneme_durations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave::api {
namespace {

TEST(PhonemeDurations, AlignsJeitaStringsWithTimedElements) {
    struct Label {
        const char* label;
        uint32_t ms;
    };
    struct Case {
        const char* name;
        const char* jeita;
        std::vector<Label> labels;
        bool ok;
        std::vector<uint32_t> durations;
    };
    const Case kCases[] = {
        {"devoicing, nasal g, long vowel, comma",
         "＿キカ゜ー、",
         {{"k", 30},
          {"i", 40},
          {"ng", 20},
          {"A", 50},
          {"PAD", 0},
          {"-", 60},
          {"AT0", 0},
          {"BP1", 300}},
         true,
         {0, 70, 70, 0, 60, 0}},
        {"doubled romaji consonant",
         "ＫＫＡ",
         {{"PAD", 0}, {"q", 80}, {"k", 40}, {"A", 60}},
         true,
         {80, 100, 0}},
        {"closure at the start sounds as nothing", "ッア", {{"PAD", 0}, {"A", 90}}, true, {0, 90}},
        {"accent and boundary marks are not morae",
         "ア’／イ｜ウ？",
         {{"PAD", 0},
          {"A", 10},
          {"AT0", 0},
          {"PAD", 0},
          {"I", 20},
          {"AT0", 0},
          {"PH0", 0},
          {"PAD", 0},
          {"U", 30},
          {"AT0", 0},
          {"BP3", 400}},
         true,
         {10, 0, 0, 20, 0, 30, 0}},
        {"small kana alone read full", "ァ", {{"PAD", 0}, {"A", 15}}, true, {15}},
        {"a long vowel stands for the vowel",
         "カア",
         {{"k", 10}, {"A", 20}, {"PAD", 0}, {"-", 30}},
         true,
         {30, 30}},
        {"mismatch abandons the unit", "カ", {{"s", 10}, {"A", 10}}, false, {}},
        {"elements run out", "カカ", {{"k", 10}, {"A", 10}}, false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> labels;
        std::vector<uint32_t> ms;
        for (const Label& l : c.labels) {
            labels.push_back(l.label);
            ms.push_back(l.ms);
        }
        std::vector<uint32_t> durations{99};
        const std::string jeita = testing::sjis(c.jeita);
        EXPECT_EQ(phonemeDurations(jeita.c_str(), labels, ms, &durations), c.ok);
        EXPECT_EQ(durations, c.durations);
    }
}

}  // namespace
}  // namespace kvx::wave::api
