// Divided text over everyday sentences with the default dictionary: the pieces of a paragraph
// hold its text exactly, and the phonetic string has one word marker for each piece that ends a
// word, so that the markers of the speech pair with the pieces in order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kvxlang/kvxlang.h"
#include "lng_test_support.h"

namespace {

// The default dictionary in this build tree or in the release tree beside it.
std::string defaultDictionary() {
    for (const std::string& dir :
         {std::string(KVX_BINARY_DIR), std::string(KVX_SOURCE_DIR) + "/build"}) {
        const std::string path = dir + "/data/system.dic";
        if (std::ifstream(path)) return path;
    }
    return {};
}
const char kCorpus[] = KVX_SOURCE_DIR "/../shared/eval/rohan4600/Rohan4600_transcript_utf8.txt";

// The plain sentences of the corpus: the text before the first comma of a line, without the
// line's label and without the readings in brackets.
std::vector<std::string> corpusSentences() {
    std::vector<std::string> out;
    std::ifstream in(kCorpus);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string text = line.substr(colon + 1);
        const size_t comma = text.rfind(',');
        if (comma != std::string::npos) text.resize(comma);
        std::string plain;
        bool inReading = false;
        for (char c : text) {
            if (c == '(') inReading = true;
            if (!inReading) plain += c;
            if (c == ')') inReading = false;
        }
        out.push_back(plain);
    }
    return out;
}

size_t countOf(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
        ++n;
    return n;
}

struct Division {
    int32_t code = 0;
    std::string result;
    std::string joined;
    size_t wordPieces = 0;
    size_t sentencePieces = 0;
    size_t pieces = 0;
};

Division divide(LNG2_HANDLE handle, const std::string& text, int32_t mode) {
    Division d;
    Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
    Lng2DivText* list = nullptr;
    d.code = LNG2_analyzeA(handle, &record, &list, mode);
    if (record.result != nullptr) d.result.assign(record.result, record.resultLength);
    for (const Lng2DivText* n = list; n != nullptr; n = n->next) {
        d.joined += n->text;
        ++d.pieces;
        if (n->kind & LNG2DIV_WORD) ++d.wordPieces;
        if (n->kind & LNG2DIV_SENTENCE) ++d.sentencePieces;
    }
    LNG2_freeMem(record.result);
    LNG2_freeDivTextA(list);
    return d;
}

class DividedTextCorpus : public ::testing::Test {
  protected:
    void SetUp() override {
        dictionary_ = defaultDictionary();
        if (dictionary_.empty()) GTEST_SKIP() << "no default dictionary built";
        sentences_ = corpusSentences();
        if (sentences_.empty()) GTEST_SKIP() << "the evaluation sentences are not here";
        Lng2DictionarySet set{};
        set.systemPath = dictionary_.c_str();
        // A dictionary left from an older build of the tables does not open: nothing to test.
        if (LNG2_createA(&handle_, &set, 0) != 0 || set.failed != 0) {
            GTEST_SKIP() << "the default dictionary does not open; build it again";
        }
    }
    void TearDown() override {
        if (handle_ != nullptr) LNG2_destroy(handle_);
    }

    std::string dictionary_;
    std::vector<std::string> sentences_;
    LNG2_HANDLE handle_ = nullptr;
};

TEST_F(DividedTextCorpus, PiecesCoverEveryParagraphAndPairWithWordMarkers) {
    const std::string wordMark = lngtest::sjis("＄Ｗ");
    const std::string sentenceMark = lngtest::sjis("＄Ｓ");
    // Paragraphs of eight sentences, with a space or nothing between them.
    size_t checked = 0, failures = 0;
    for (size_t first = 0; first < sentences_.size() && failures < 10; first += 8) {
        std::string paragraph;
        for (size_t k = first; k < first + 8 && k < sentences_.size(); ++k) {
            if (k % 3 == 1) paragraph += " ";
            paragraph += lngtest::sjis(sentences_[k]);
        }
        const Division d = divide(handle_, paragraph, 3);
        ASSERT_EQ(d.code, 0) << first;
        ++checked;
        bool ok = true;
        EXPECT_EQ(d.joined, paragraph) << "sentences from " << first,
            ok = ok && d.joined == paragraph;
        const size_t marks = countOf(d.result, wordMark);
        EXPECT_EQ(marks, d.wordPieces) << "sentences from " << first;
        EXPECT_EQ(countOf(d.result, sentenceMark), d.sentencePieces) << "sentences from " << first;
        if (!ok || marks != d.wordPieces) ++failures;
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
