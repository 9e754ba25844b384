// The dictionary compiler's text source (tools/kvxdic/SOURCE_FORMAT.md): reading it into a
// dictionary image builder, and writing a compiled dictionary back in the same form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvxlang/dict/system_dictionary_writer.h"

namespace kvxdic {

struct SourceMessage {
    uint32_t line;
    std::string text;
};

struct SourceReport {
    std::vector<SourceMessage> errors;   // malformed lines: nothing may be written
    std::vector<SourceMessage> skipped;  // words the format cannot hold, left out
    size_t words = 0;                    // word lines given to the builder
    size_t groups = 0;                   // fixed-expression groups
};

// Reads the whole source text; returns false when a line is malformed (see report.errors,
// at most `maxErrors` of them are collected before reading stops).
bool readDictionarySource(const std::string& text, kvxlang::DictionaryImageBuilder* builder,
                          SourceReport* report, size_t maxErrors = 50);

// Writes a dictionary image as source text. Entries that cannot be read are left out and
// described in `warnings`. False with `error` when the image is not a dictionary.
bool dumpDictionary(const uint8_t* image, size_t size, std::string* out, std::string* error,
                    std::vector<std::string>* warnings);

}  // namespace kvxdic
