/*
 * Converts between a user dictionary's text file and the packed entries of its shared section. The
 * file begins with a header whose line end (CR LF, CR or LF) then ends every word line; each line
 * holds surface, reading and word class separated by commas. parseUserDictionaryText packs each
 * valid line through buildEntry, skips broken ones, and fails when no word loads.
 * formatUserDictionaryText writes the entries back with CR LF, adding the part of speech's ending
 * in hiragana to the surface and in katakana to the reading. The section's first four bytes hold
 * the entry area's used size, little-endian.
 */
#include "kvxlang/dict/user_dictionary_text.h"

#include <cstring>

#include "kvxlang/dict/full_width.h"
#include "kvxlang/dict/word_classes.h"
#include "kvxlang/dict/word_entry.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

const char kUserDictionaryHeader[] = "[LinguisticDictionary]";

namespace {

// sizeof counts the terminating NUL, hence the minus one.
constexpr size_t kHeaderLength = sizeof kUserDictionaryHeader - 1;
constexpr size_t kMaxFileSurfaceChars = 254;
constexpr size_t kMaxFileReadingChars = 32;
constexpr uint8_t kEndOfFile = 0x1A;

// Shift_JIS lead-byte ranges; surface and reading characters must be whole two-byte pairs.
bool isLeadByte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// One word line without its line end. False when the line is broken.
bool parseWordLine(const uint8_t* line, size_t length, std::string* surface, std::string* reading,
                   uint16_t* wordClass) {
    surface->clear();
    reading->clear();
    *wordClass = 0;
    int field = 0;
    size_t chars = 0;
    for (size_t i = 0; i < length;) {
        const uint8_t b = line[i];
        if (b == ',') {
            // A third comma, or a comma opening the line (an empty surface), breaks the line.
            if (field == 2 || (field == 0 && i == 0)) return false;
            ++field;
            chars = 0;
            ++i;
            continue;
        }
        if (field < 2) {
            if (!isLeadByte(b) || i + 1 >= length || !isTrailByte(line[i + 1])) return false;
            if (b == 0x81 && line[i + 1] == 0x40) return false;  // the full-width space
            // Counted per pair: a 255th surface character or a 33rd reading character breaks the
            // line.
            const size_t limit = field == 0 ? kMaxFileSurfaceChars : kMaxFileReadingChars;
            if (++chars > limit) return false;
            std::string* target = field == 0 ? surface : reading;
            target->append(reinterpret_cast<const char*>(line + i), 2);
            i += 2;
            continue;
        }
        // The class field takes ASCII and full-width digits, even mixed.
        unsigned digit = 0;
        if (b >= '0' && b <= '9') {
            digit = b - '0';
            i += 1;
        } else if (b == 0x82 && i + 1 < length && line[i + 1] >= 0x4F && line[i + 1] <= 0x58) {
            digit = line[i + 1] - 0x4Fu;  // "０" to "９"
            i += 2;
        } else {
            return false;
        }
        // Checked after every digit, so an over-long number fails before it can wrap: "12" passes
        // through 1 and then 12.
        const unsigned value = *wordClass * 10u + digit;
        if (value > kMaxWordClass) return false;
        *wordClass = static_cast<uint16_t>(value);
    }
    // Fewer than two commas means a missing field; an empty class field leaves class 0.
    return field == 2;
}

// High byte first, as a Shift_JIS pair is written.
void appendCode(std::string* out, uint16_t code) {
    out->push_back(static_cast<char>(code >> 8));
    out->push_back(static_cast<char>(code & 0xFF));
}

}  // namespace

// Little-endian: bytes 01 02 00 00 read as 0x0201, that is 513.
uint32_t readUsedSize(const uint8_t* section) {
    return static_cast<uint32_t>(section[0]) | static_cast<uint32_t>(section[1]) << 8 |
           static_cast<uint32_t>(section[2]) << 16 | static_cast<uint32_t>(section[3]) << 24;
}

void writeUsedSize(uint8_t* section, uint32_t used) {
    for (int i = 0; i < 4; ++i) section[i] = static_cast<uint8_t>(used >> (8 * i));
}

int32_t parseUserDictionaryText(const uint8_t* text, size_t length, uint8_t* area, size_t capacity,
                                uint32_t* used) {
    *used = 0;
    // At least one byte must follow the header, for its line end.
    if (length <= kHeaderLength || std::memcmp(text, kUserDictionaryHeader, kHeaderLength) != 0) {
        return LNG2RET_INVALUSERDIC;
    }
    char lineEnd[3] = {};
    size_t pos = kHeaderLength;
    // CR followed by LF sets CR LF; a lone CR or LF sets itself; any other byte after the header
    // breaks the file.
    if (text[pos] == '\r' && pos + 1 < length && text[pos + 1] == '\n') {
        std::memcpy(lineEnd, "\r\n", 2);
    } else if (text[pos] == '\r' || text[pos] == '\n') {
        lineEnd[0] = static_cast<char>(text[pos]);
    } else {
        return LNG2RET_INVALUSERDIC;
    }
    const size_t lineEndLength = std::strlen(lineEnd);
    pos += lineEndLength;
    // A header alone, or a header followed at once by 0x1A, loads as an empty dictionary with
    // success.
    if (pos == length || text[pos] == kEndOfFile) return 0;  // an empty dictionary

    size_t words = 0;
    std::string surface;
    std::string reading;
    while (pos < length) {
        // The line runs to the file's line end; the text ends at a NUL or 0x1A byte.
        size_t end = pos;
        bool complete = false;
        for (; end < length && text[end] != 0 && text[end] != kEndOfFile; ++end) {
            if (text[end] == static_cast<uint8_t>(lineEnd[0]) &&
                (lineEndLength == 1 ||
                 (end + 1 < length && text[end + 1] == static_cast<uint8_t>(lineEnd[1])))) {
                complete = true;
                break;
            }
        }
        // A last line without the line end, or one cut by a NUL or 0x1A, is dropped and parsing
        // stops there.
        if (!complete) break;
        uint16_t wordClass = 0;
        WordEntry entry;
        // A broken line, or one that buildEntry refuses, is skipped without failing the load.
        if (parseWordLine(text + pos, end - pos, &surface, &reading, &wordClass) &&
            buildEntry(surface.c_str(), reading.c_str(), wordClass, EntryMode::kRegister, &entry) ==
                0) {
            // Words past the area fail the whole load rather than load in part.
            if (*used + entry.size() > capacity) return LNG2RET_LARGEDIC;
            packEntry(entry, area + *used);
            *used += entry.size();
            ++words;
        }
        pos = end + lineEndLength;
    }
    // A file with lines but no valid word is refused.
    return words > 0 ? 0 : LNG2RET_INVALUSERDIC;
}

int32_t formatUserDictionaryText(const uint8_t* area, uint32_t used, std::string* text) {
    // Always CR LF, whatever line end the loaded file used.
    text->assign(kUserDictionaryHeader);
    text->append("\r\n");
    std::string line;
    for (uint32_t pos = 0; pos < used;) {
        WordEntry entry;
        // A damaged entry fails the whole format, so no damaged text is written.
        if (!unpackEntry(area + pos, used - pos, &entry)) return LNG2RET_INVALUSERDIC;
        pos += entry.size();
        const InflectionEnding* ending = endingOfPartOfSpeech(entry.partOfSpeech);
        line.clear();
        for (size_t i = 0; i < entry.surfaceLength; ++i) appendCode(&line, entry.surface[i]);
        for (size_t i = 0; ending != nullptr && i < ending->length; ++i) {
            appendCode(&line, ending->hiragana[i]);
        }
        line.push_back(',');
        for (size_t i = 0; i < entry.readingLength; ++i) appendCode(&line, entry.reading[i]);
        for (size_t i = 0; ending != nullptr && i < ending->length; ++i) {
            appendCode(&line, ending->katakana[i]);
        }
        line.push_back(',');
        // Written as ASCII decimal, which parseWordLine reads back.
        line.append(std::to_string(wordClassOfPartOfSpeech(entry.partOfSpeech)));
        line.append("\r\n");
        // A line that would pass the file limit fails the whole text rather than being cut.
        if (text->size() + line.size() > kUserFileTextBytes) return LNG2RET_LARGEDIC;
        text->append(line);
    }
    return 0;
}

}  // namespace kvxlang
