#include "tools/kvxdic/dictionary_source.h"

#include <algorithm>
#include <cstdio>

#include "kvxlang/dict/linguistic_tables.h"
#include "kvxlang/dict/system_dictionary.h"
#include "kvxlang/dict/word_record.h"
#include "tools/kvxdic/dictionary_text.h"

namespace kvxdic {

using kvxlang::sysdic::DictionaryEntry;

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// A decimal integer in [low, high], optionally negative, nothing else.
bool parseInteger(const std::string& text, long low, long high, long* value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size() || text.size() - i > 6) return false;
    long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

std::string utf8Of(char16_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// Result of one line: fine, malformed (error) or a word the format cannot hold (skipped).
enum class LineResult { kOk, kError, kSkipped };

struct LineReader {
    std::string message;

    LineResult error(const std::string& text) {
        message = text;
        return LineResult::kError;
    }
    LineResult skip(const std::string& text) {
        message = text;
        return LineResult::kSkipped;
    }

    // Converts a surface to double-byte codes after the full-width normalisation.
    LineResult surface(const std::string& field, size_t limit, std::vector<uint16_t>* codes) {
        std::u16string text;
        if (field.empty()) return error("the surface is empty");
        if (!utf8ToUtf16(field, &text)) return error("the surface is not valid UTF-8");
        char16_t bad = 0;
        if (!toDoubleByteCodes(toFullWidth(text), codes, &bad))
            return skip("\"" + utf8Of(bad) + "\" has no double-byte Shift_JIS form");
        if (codes->size() > limit)
            return skip("the surface is longer than " + std::to_string(limit) + " characters");
        return LineResult::kOk;
    }

    LineResult word(const std::vector<std::string>& f, DictionaryEntry* e) {
        if (f.size() != 6) return error("a word line has 6 fields separated by tabs");
        std::vector<uint16_t> codes;
        const LineResult s = surface(f[0], kvxlang::sysdic::kMaxSurfaceLength, &codes);
        if (s != LineResult::kOk) {
            // A malformed field elsewhere still counts as an error, so look at them first.
            if (s == LineResult::kError) return s;
        }
        const std::string surfaceMessage = message;

        std::vector<uint8_t> reading;
        if (f[1] != "-") {
            std::u16string text;
            std::string reason;
            if (f[1].empty()) return error("the reading is empty (write - for none)");
            if (!utf8ToUtf16(f[1], &text)) return error("the reading is not valid UTF-8");
            if (!readingToCodes(text, &reading, &reason)) return error(reason);
        }
        long accent = 0;
        if (f[2] == "*")
            accent = -1;
        else if (!parseInteger(f[2], -128, 127, &accent))
            return error("the accent is -128 to 127, or * for none");

        e->fallback = false;
        e->compoundPattern = 0;
        long pos = 0;
        if (f[3] == "0") {
            e->fallback = true;
            e->partOfSpeech = 1;
        } else if (f[3].compare(0, 4, "999/") == 0) {
            long pattern = 0;
            if (!parseInteger(f[3].substr(4), 1, kvxlang::kCompoundPatternCount, &pattern))
                return error("a compound pattern is 1 to 30");
            e->partOfSpeech = kvxlang::kPosCompound;
            e->compoundPattern = static_cast<uint8_t>(pattern);
        } else if (parseInteger(f[3], 1, kvxlang::kMaxPartOfSpeech, &pos)) {
            e->partOfSpeech = static_cast<uint16_t>(pos);
        } else {
            return error("the part of speech is 1 to 797, 999/N with a pattern N, or 0");
        }

        e->fiveByteAttribute = e->twoByteAttribute = e->fourByteAttribute = 0;
        if (f[4] != "-") {
            size_t start = 0;
            for (;;) {
                const size_t comma = f[4].find(',', start);
                const std::string item = f[4].substr(
                    start, comma == std::string::npos ? std::string::npos : comma - start);
                long n = 0;
                uint8_t* slot = nullptr;
                long limit = 0;
                if (item.size() > 2 && item[1] == ':') {
                    if (item[0] == '5') {
                        slot = &e->fiveByteAttribute;
                        limit = kvxlang::kFiveByteAttributeCount;
                    } else if (item[0] == '2') {
                        slot = &e->twoByteAttribute;
                        limit = kvxlang::kTwoByteAttributeCount;
                    } else if (item[0] == '4') {
                        slot = &e->fourByteAttribute;
                        limit = kvxlang::kFourByteAttributeCount;
                    }
                }
                if (slot == nullptr || !parseInteger(item.substr(2), 1, limit, &n))
                    return error("\"" + item +
                                 "\" is not an attribute (5:1..73, 2:1..28 or 4:1..47)");
                if (*slot != 0) return error("attribute kind " + item.substr(0, 1) + " twice");
                *slot = static_cast<uint8_t>(n);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        long frequency = 0;
        if (!parseInteger(f[5], 0, 65535, &frequency)) return error("F is 0 to 65535");

        if (s == LineResult::kSkipped) return skip(surfaceMessage);
        if (reading.size() > kvxlang::sysdic::kMaxReadingCodes)
            return skip("the reading has more than 61 morae");
        e->surfaceLength = static_cast<uint8_t>(codes.size());
        std::copy(codes.begin(), codes.end(), e->surface);
        e->readingLength = static_cast<uint8_t>(reading.size());
        std::copy(reading.begin(), reading.end(), e->readingCodes);
        e->accent = static_cast<int8_t>(accent);
        e->hasFrequency = frequency != 0;
        e->frequency = static_cast<uint16_t>(frequency);
        return LineResult::kOk;
    }

    LineResult fixedWord(const std::vector<std::string>& f, kvxlang::FixedExpressionWord* w) {
        if (f.size() != 6)
            return error(
                "a @word line has 6 fields: @word, surface, reading, accent, pos, "
                "nibbles");
        const LineResult s = surface(f[1], kvxlang::sysdic::kFixedTextChars, &w->surface);
        if (s != LineResult::kOk)
            return error(message);  // fixed expressions are few and written by hand
        w->reading.clear();
        if (f[2] != "-") {
            std::u16string text;
            char16_t bad = 0;
            if (!utf8ToUtf16(f[2], &text)) return error("the reading is not valid UTF-8");
            if (!toDoubleByteCodes(text, &w->reading, &bad))
                return error("\"" + utf8Of(bad) + "\" has no double-byte Shift_JIS form");
            if (w->reading.size() > kvxlang::sysdic::kFixedTextChars)
                return error("a fixed-expression reading has at most 10 characters");
        }
        long accent = 0;
        if (f[3] == "-")
            accent = 0;
        else if (!parseInteger(f[3], 0, 99, &accent))
            return error("a fixed-expression accent is 0 to 98, - for 0 or 99 for none");
        w->accent = static_cast<uint8_t>(accent);
        long pos = 0;
        if (!parseInteger(f[4], 1, kvxlang::kMaxPartOfSpeech, &pos))
            return error("a fixed-expression part of speech is 1 to 797");
        w->partOfSpeech = static_cast<uint16_t>(pos);
        if (f[5].size() != 8) return error("the nibbles are eight hexadecimal digits");
        for (size_t i = 0; i < 8; ++i) {
            const char c = f[5][i];
            if (c >= '0' && c <= '9')
                w->nibbles[i] = static_cast<uint8_t>(c - '0');
            else if (c >= 'A' && c <= 'F')
                w->nibbles[i] = static_cast<uint8_t>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f')
                w->nibbles[i] = static_cast<uint8_t>(c - 'a' + 10);
            else
                return error("the nibbles are eight hexadecimal digits");
        }
        return LineResult::kOk;
    }
};

}  // namespace

bool readDictionarySource(const std::string& text, kvxlang::DictionaryImageBuilder* builder,
                          SourceReport* report, size_t maxErrors) {
    LineReader reader;
    DictionaryEntry entry;
    std::vector<kvxlang::FixedExpressionWord> group;
    uint32_t groupLine = 0;  // line of the open @group, 0 when none is open

    auto addError = [&](uint32_t line, const std::string& message) {
        report->errors.push_back({line, message});
    };
    auto closeGroup = [&]() {
        if (groupLine == 0) return;
        std::string reason;
        if (group.empty())
            addError(groupLine, "a @group needs 1 to 9 @word lines after it");
        else if (!builder->addFixedExpression(group, &reason))
            addError(groupLine, reason);
        else
            ++report->groups;
        group.clear();
        groupLine = 0;
    };

    builder->reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    size_t start = 0;
    uint32_t lineNumber = 0;
    // A byte-order mark at the start is not part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size() && report->errors.size() < maxErrors) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;

        const std::vector<std::string> fields = splitTabs(line);
        if (fields[0] == "@word") {
            if (groupLine == 0) {
                addError(lineNumber, "a @word line outside a @group");
                continue;
            }
            if (group.size() == kvxlang::sysdic::kMaxFixedWords) {
                addError(lineNumber, "a @group has at most 9 @word lines");
                continue;
            }
            kvxlang::FixedExpressionWord word;
            if (reader.fixedWord(fields, &word) != LineResult::kOk)
                addError(lineNumber, reader.message);
            else
                group.push_back(word);
            continue;
        }
        closeGroup();
        if (fields[0] == "@group") {
            if (fields.size() != 1) addError(lineNumber, "a @group line has nothing after it");
            groupLine = lineNumber;
            continue;
        }
        if (!fields[0].empty() && fields[0][0] == '@') {
            addError(lineNumber, "unknown directive " + fields[0]);
            continue;
        }
        switch (reader.word(fields, &entry)) {
            case LineResult::kOk:
                builder->addEntry(entry, lineNumber);
                ++report->words;
                break;
            case LineResult::kSkipped:
                report->skipped.push_back({lineNumber, reader.message});
                break;
            case LineResult::kError:
                addError(lineNumber, reader.message);
                break;
        }
    }
    if (report->errors.size() < maxErrors) closeGroup();
    return report->errors.empty();
}

namespace {

std::string textOf(const char* sjis, size_t characters) {
    std::vector<uint16_t> codes(characters);
    for (size_t i = 0; i < characters; ++i)
        codes[i] = static_cast<uint16_t>((static_cast<uint8_t>(sjis[2 * i]) << 8) |
                                         static_cast<uint8_t>(sjis[2 * i + 1]));
    return codesToUtf8(codes.data(), codes.size());
}

void appendEntryLine(const DictionaryEntry& e, std::string* out) {
    *out += codesToUtf8(e.surface, e.surfaceLength);
    *out += '\t';
    *out +=
        e.readingLength == 0 ? std::string("-") : codesToReading(e.readingCodes, e.readingLength);
    *out += '\t';
    *out += e.accent == -1 ? std::string("*") : std::to_string(e.accent);
    *out += '\t';
    if (e.fallback)
        *out += '0';
    else if (e.compoundPattern != 0)
        *out += "999/" + std::to_string(e.compoundPattern);
    else
        *out += std::to_string(e.partOfSpeech);
    *out += '\t';
    std::string attributes;
    auto add = [&](char kind, uint8_t n) {
        if (n == 0) return;
        if (!attributes.empty()) attributes += ',';
        attributes += kind;
        attributes += ':' + std::to_string(n);
    };
    add('5', e.fiveByteAttribute);
    add('2', e.twoByteAttribute);
    add('4', e.fourByteAttribute);
    *out += attributes.empty() ? std::string("-") : attributes;
    *out += '\t';
    *out += std::to_string(e.hasFrequency ? e.frequency : 0);
    *out += '\n';
}

}  // namespace

bool dumpDictionary(const uint8_t* image, size_t size, std::string* out, std::string* error,
                    std::vector<std::string>* warnings) {
    kvxlang::SystemDictionary dictionary;
    if (dictionary.attach(image, size, error) != kvxlang::SystemDictionaryStatus::kOk) return false;
    using kvxlang::sysdic::firstCharacterSlot;
    for (unsigned code = kvxlang::sysdic::kFirstLookedUp; code <= kvxlang::sysdic::kLastLookedUp;
         ++code) {
        const uint16_t c = static_cast<uint16_t>(code);
        if (firstCharacterSlot(c) < 0 || !dictionary.hasWords(c)) continue;
        size_t index = 0;
        while (dictionary.nextEntry() == 0) {
            ++index;
            if (!dictionary.entryUsable()) {
                if (warnings != nullptr)
                    warnings->push_back("entry " + std::to_string(index) + " of the block of \"" +
                                        codesToUtf8(&c, 1) + "\" cannot be read; left out");
                continue;
            }
            appendEntryLine(dictionary.entry(), out);
        }
    }
    for (const kvxlang::FixedExpressionGroup& g : dictionary.fixedExpressions()) {
        *out += "@group\n";
        for (const kvxlang::WordRecord& w : g.words) {
            char nibbles[9];
            std::snprintf(nibbles, sizeof nibbles, "%X%X%X%X%X%X%X%X", w.attribute2[0] >> 4,
                          w.attribute2[0] & 15, w.attribute2[1] >> 4, w.attribute2[1] & 15,
                          w.attribute4[0] & 15, w.attribute4[1] & 15, w.attribute4[2] & 15,
                          w.attribute4[3] & 15);
            *out += "@word\t" + textOf(w.surface, w.surfaceLength) + '\t' +
                    (w.readingLength == 0 ? std::string("-") : textOf(w.reading, w.readingLength)) +
                    '\t' + std::to_string(w.accent == kvxlang::kNoAccent ? 99 : w.accent) + '\t' +
                    std::to_string(w.partOfSpeech) + '\t' + nibbles + '\n';
        }
    }
    return true;
}

}  // namespace kvxdic
