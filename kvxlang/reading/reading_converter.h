// The reading converter of ruby tags: string rewriters that normalise a written reading, split
// it into morae and compare it with the reading the analysis finds for the tag's text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kvxlang/reading/reading_rewriter_tables.h"

namespace kvxlang {

// Replaces, walking from the start, the first pair (in table order) whose from-string matches
// at each place by its to-string; where none matches one character is copied.
class StringRewriter {
  public:
    StringRewriter(const RewritePair* pairs, size_t count);
    std::string rewrite(const std::string& in) const;

  private:
    struct Entry {
        const char* from;
        size_t fromLength;
        const char* to;
    };
    // Pairs grouped by their first byte, in table order within a group.
    std::string storage_;
    std::vector<Entry> entries_;
    size_t firstOfByte_[257] = {};
};

class ReadingConverter {
  public:
    ReadingConverter();

    const StringRewriter& kana() const { return kana_; }
    const StringRewriter& longVowels() const { return longVowels_; }
    const StringRewriter& morae() const { return morae_; }
    const StringRewriter& comparison() const { return comparison_; }
    const StringRewriter& smallKana() const { return smallKana_; }

    // Gives a reading its accent: the nucleus on the third mora from the end when it has four
    // morae or more and holds no "’", "　" or "＿" yet.
    std::string withAccent(const std::string& reading) const;

    // The phonetic text of a ruby tag. `analysed` is the phonetic string of the tag's text
    // (empty when the text is empty, `hasText` false); `reading` the written reading.
    std::string rubyText(bool hasText, const std::string& analysed,
                         const std::string& reading) const;

    // The converter that every handle shares (the tables never change).
    static const ReadingConverter& shared();

  private:
    StringRewriter kana_, longVowels_, morae_, comparison_, smallKana_;
};

}  // namespace kvxlang
