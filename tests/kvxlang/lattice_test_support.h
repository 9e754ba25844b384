// Small system dictionaries compiled from source text by the dictionary compiler's own code,
// connection tables whose codes a test chooses, and candidate sources over both.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kvxlang/analysis/character_runs.h"
#include "kvxlang/analysis/lattice.h"
#include "kvxlang/dict/system_dictionary.h"
#include "phonetic_test_support.h"
#include "tools/kvxdic/dictionary_source.h"

namespace kvxlang::testing {

// Compiles dictionary source text (the compiler's format) into an image; fails the test on a
// malformed line.
inline std::vector<uint8_t> compileDictionary(const std::string& source) {
    DictionaryImageBuilder builder;
    kvxdic::SourceReport report;
    const bool ok = kvxdic::readDictionarySource(source, &builder, &report);
    EXPECT_TRUE(ok) << (report.errors.empty() ? "" : report.errors[0].text);
    EXPECT_TRUE(report.skipped.empty()) << report.skipped[0].text;
    std::vector<SkippedEntry> skipped;
    return builder.build(DictionaryImageOptions{}, &skipped);
}

// Compiles dictionary source text into a file at `path`, for tests that open it by name.
inline void writeCompiledDictionary(const char* path, const std::string& source) {
    const std::vector<uint8_t> image = compileDictionary(source);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
}

// Connection tables in which every code has left and right class 1 and every pair the code
// `uniform`; a test then sets the classes and codes that matter to it.
struct TestTables {
    explicit TestTables(uint8_t uniform = 10) {
        parts.reset(new PartOfSpeechEntry[kMaxPartOfSpeech + 1]());
        matrix.reset(new uint8_t[kMatrixPlanes][kRightClassCount][kMatrixColumns]);
        for (int p = 1; p <= kMaxPartOfSpeech; ++p) {
            parts[p].leftClass = 1;
            parts[p].rightClass = 1;
        }
        for (int a = 0; a < kMatrixPlanes; ++a)
            for (int r = 0; r < kRightClassCount; ++r)
                for (int c = 0; c < kMatrixColumns; ++c) matrix[a][r][c] = uniform;
        tables.partsOfSpeech = parts.get();
        tables.matrix = matrix.get();
    }
    // Code for a following word of left class `left` after a word of right class `right`.
    void setCode(int left, int right, uint8_t code) {
        matrix[(left - 1) / kMatrixColumns][right - 1][(left - 1) % kMatrixColumns] = code;
    }
    void setClasses(uint16_t pos, uint16_t left, uint16_t right) {
        parts[pos].leftClass = left;
        parts[pos].rightClass = right;
    }
    std::unique_ptr<PartOfSpeechEntry[]> parts;
    std::unique_ptr<uint8_t[][kRightClassCount][kMatrixColumns]> matrix;
    ConnectionTables tables;
};

// A user or lexicon word given by its text.
struct UserWord {
    std::string surface;  // UTF-8
    std::string reading;  // UTF-8 katakana
    uint16_t pos = 1;
    uint16_t frequency = 0;
};

// Candidates from a compiled dictionary and from lists of user and lexicon words.
class TestSources : public LatticeSources {
  public:
    explicit TestSources(const std::string& source) : image_(compileDictionary(source)) {
        std::string reason;
        EXPECT_EQ(dictionary_.attach(image_.data(), image_.size(), &reason),
                  SystemDictionaryStatus::kOk)
            << reason;
        for (const FixedExpressionGroup& g : dictionary_.fixedExpressions()) {
            FixedExpression e;
            e.firstCharacter = g.firstCharacter;
            e.surface = g.surfaceCharacters.data();
            e.surfaceLength = g.surfaceCharacters.size();
            e.compound = &g.compound;
            e.words = g.words.data();
            e.wordCount = g.words.size();
            fixed_.push_back(e);
        }
    }
    void addUser(const UserWord& w) { user_.push_back(make(w)); }
    void addLexicon(const UserWord& w) { lexicon_.push_back(make(w)); }

    bool systemWords(const uint16_t* text, size_t count, Sink sink, void* context) override {
        if (!dictionary_.hasWords(text[0])) return false;
        dictionary_.candidatesAt(text, count, 1, sink, context);
        return true;
    }
    const FixedExpression* fixedExpressions(size_t* count) override {
        *count = fixed_.size();
        return fixed_.data();
    }
    int32_t lexiconWords(const char* text, Sink sink, void* context) override {
        return offer(lexicon_, text, sink, context);
    }
    int32_t userWords(const char* text, Sink sink, void* context) override {
        return offer(user_, text, sink, context);
    }

  private:
    struct Stored {
        std::string surface, reading;
        WordRecord record;
    };
    static Stored make(const UserWord& w) {
        Stored s{sjis(w.surface), sjis(w.reading), {}};
        s.record.partOfSpeech = w.pos;
        s.record.recordKind = kRecordUser;
        s.record.frequency = w.frequency;
        s.record.presence = w.frequency ? kHasFrequency : 0;
        return s;
    }
    static int32_t offer(std::vector<Stored>& words, const char* text, Sink sink, void* context) {
        for (Stored& s : words) {
            if (std::string(text).compare(0, s.surface.size(), s.surface) != 0) continue;
            s.record.surface = s.surface.data();
            s.record.surfaceLength = static_cast<uint8_t>(s.surface.size() / 2);
            s.record.reading = s.reading.data();
            s.record.readingLength = static_cast<uint8_t>(s.reading.size() / 2);
            if (!sink(context, s.record)) break;
        }
        return 0;
    }

    std::vector<uint8_t> image_;
    SystemDictionary dictionary_;
    std::vector<FixedExpression> fixed_;
    std::vector<Stored> user_, lexicon_;
};

// The best path of a text over the given sources and tables.
struct PathResult {
    int32_t code = 0;
    int32_t score = 0;
    std::vector<const LatticeNode*> words;
    std::string surfaces;  // UTF-8, words separated by "|"
};

inline PathResult bestPath(const std::string& input, LatticeSources& sources,
                           const ConnectionTables& tables, int32_t numericMode = 1,
                           bool divided = false) {
    static NodePool pool;
    PathResult r;
    EXPECT_TRUE(pool.reset());
    const std::string text = sjis(input);
    PositionChain chain;
    r.code = buildPositions(text.data(), text.size() / 2, RunSettings{}, nullptr, pool, &chain);
    if (r.code != 0) return r;
    Lattice lattice(pool, tables, sources);
    LatticeSettings settings;
    settings.numericMode = numericMode;
    settings.wantsDividedText = divided;
    BestPath path;
    r.code = lattice.analyse(chain, settings, &path);
    r.score = path.score;
    for (const LatticeNode* n = path.first; n != nullptr; n = n->pathNext) {
        r.words.push_back(n);
        if (!r.surfaces.empty()) r.surfaces += "|";
        r.surfaces += utf8(std::string(n->word->surface, 2u * n->word->surfaceLength));
    }
    return r;
}

}  // namespace kvxlang::testing
