// The records of in-text tags: commands, the word of a pronunciation tag and the phonetic text
// of a ruby tag, which the handle's nested handle reads.
#pragma once

#include "kvxlang/analysis/character_runs.h"

struct Lng2Handle;

namespace kvxlang {

class ReadingConverter;

class TagRecords : public TagRecordMaker {
  public:
    // `nested` analyses the text of ruby tags; without it ruby tags are read as text.
    TagRecords(Lng2Handle* nested, const ReadingConverter& converter)
        : nested_(nested), converter_(converter) {}
    int32_t make(const char* unit, size_t chars, const InTextTag& tag, NodePool& pool,
                 const WordRecord** out) override;

  private:
    int32_t makeRuby(const char* unit, const InTextTag& tag, NodePool& pool, WordRecord* record);

    Lng2Handle* nested_;
    const ReadingConverter& converter_;
};

}  // namespace kvxlang
