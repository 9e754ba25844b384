// User dictionary text and word strings over arbitrary bytes: the file parser, the writer
// (whose text must parse back to the same words), the entry builder in both modes and the
// exported pre-check.
//
// Input: byte 0 selects what the rest is: even, a dictionary file's text; odd, a word
// (surface, reading and class separated by NUL bytes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvxlang/dict/user_dictionary_text.h"
#include "kvxlang/dict/word_entry.h"
#include "kvxlang/kvxlang.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void dictionaryText(const uint8_t* text, size_t length) {
    // A small area, so that running out of room is reached too.
    std::vector<uint8_t> area(4096);
    uint32_t used = 0;
    const int32_t code =
        kvxlang::parseUserDictionaryText(text, length, area.data(), area.size(), &used);
    check(used <= area.size());
    if (code != 0) return;
    std::string written;
    check(kvxlang::formatUserDictionaryText(area.data(), used, &written) == 0);
    std::vector<uint8_t> again(area.size());
    uint32_t usedAgain = 0;
    const int32_t codeAgain = kvxlang::parseUserDictionaryText(
        reinterpret_cast<const uint8_t*>(written.data()), written.size(), again.data(),
        again.size(), &usedAgain);
    // An empty dictionary writes the header alone, which parses back as empty.
    check(codeAgain == 0);
    check(usedAgain == used && std::memcmp(again.data(), area.data(), used) == 0);
}

void word(const uint8_t* data, size_t length) {
    std::string fields[3];
    int field = 0;
    for (size_t i = 0; i < length && field < 3; ++i) {
        if (data[i] == 0) {
            ++field;
        } else {
            fields[field].push_back(static_cast<char>(data[i]));
        }
    }
    const uint16_t wordClass = fields[2].empty() ? 0 : static_cast<uint8_t>(fields[2][0]) % 20;
    for (auto mode : {kvxlang::EntryMode::kRegister, kvxlang::EntryMode::kSearch}) {
        kvxlang::WordEntry entry;
        if (kvxlang::buildEntry(fields[0].c_str(), fields[1].c_str(), wordClass, mode, &entry) ==
            0) {
            check(entry.surfaceLength <= kvxlang::kMaxSurfaceChars);
            check(entry.readingLength <= kvxlang::kMaxReadingChars);
            uint8_t packed[kvxlang::kMaxWordEntryBytes];
            kvxlang::packEntry(entry, packed);
            kvxlang::WordEntry back;
            check(kvxlang::unpackEntry(packed, entry.size(), &back));
        }
    }
    for (int32_t kind = 1; kind <= 4; ++kind) {
        uint32_t count = 0;
        LNG2_checkStringParam(fields[0].c_str(), kind, &count);
        check(count <= fields[0].size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if ((data[0] & 1) == 0) {
        dictionaryText(data + 1, size - 1);
    } else {
        word(data + 1, size - 1);
    }
    return 0;
}
