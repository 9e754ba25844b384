/*
 * Rewrites ruby readings into phonetic text. Each StringRewriter indexes its pair table by first
 * byte once, then replaces matches left to right. ReadingConverter holds five such rewriters:
 * rubyText normalises a written reading, compares it with the analysed one, and falls back to
 * withAccent, which splits the reading into morae and marks a default nucleus.
 */
#include "kvxlang/reading/reading_converter.h"

#include <cstring>

namespace kvxlang {
namespace {

// Lead-byte ranges of two-byte Shift_JIS characters.
bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

const char kAccent[] = "\x81\x66";              // ’
const char kSpace[] = "\x81\x40";               // 　
const char kSplit[] = "\x81\x51";               // ＿
const char kLongAccent[] = "\x81\x5B\x81\x66";  // ー’
const char kAccentLong[] = "\x81\x66\x81\x5B";  // ’ー
const char kComma[] = "\x81\x43";               // ，

// True when the two-byte character `c` occurs in the text at a character boundary.
bool containsCharacter(const std::string& text, const char* c) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // A lead byte in the last position counts as one byte, so no byte past the end is read.
        const size_t w = isLeadByte(b) && i + 1 < text.size() ? 2 : 1;
        if (w == 2 && text[i] == c[0] && text[i + 1] == c[1]) return true;
        i += w;
    }
    return false;
}

}  // namespace

StringRewriter::StringRewriter(const RewritePair* pairs, size_t count) {
    // Counting sort of the pairs by first byte, keeping table order inside each group.
    size_t counts[257] = {};
    // Counts are shifted up by one, so after the prefix sums counts[b] is where byte b's group
    // begins; e.g. pairs starting 0x81, 0x83, 0x83 give starts 0, 1, 1, 3 for bytes 0x81 to 0x84.
    for (size_t i = 0; i < count; ++i) ++counts[static_cast<unsigned char>(pairs[i].from[0]) + 1];
    for (size_t b = 1; b < 257; ++b) counts[b] += counts[b - 1];
    // Copied before the fill loop below advances counts, so firstOfByte_[b] to firstOfByte_[b + 1]
    // stays group b's range.
    std::memcpy(firstOfByte_, counts, sizeof(counts));
    entries_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(pairs[i].from[0]);
        entries_[counts[b]++] = Entry{pairs[i].from, std::strlen(pairs[i].from), pairs[i].to};
    }
}

std::string StringRewriter::rewrite(const std::string& in) const {
    std::string out;
    out.reserve(in.size() * 2);
    size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        const Entry* match = nullptr;
        // The first matching pair in table order wins, not the longest one.
        for (size_t e = firstOfByte_[b]; e < firstOfByte_[b + 1]; ++e) {
            const Entry& entry = entries_[e];
            if (entry.fromLength <= in.size() - i &&
                std::memcmp(in.data() + i, entry.from, entry.fromLength) == 0) {
                match = &entry;
                break;
            }
        }
        if (match != nullptr) {
            out += match->to;
            i += match->fromLength;
        } else {
            // An unmatched two-byte character is copied whole, so its trail byte is never tried as
            // the first byte of a pair.
            const size_t w = isLeadByte(b) && i + 1 < in.size() ? 2 : 1;
            out.append(in, i, w);
            i += w;
        }
    }
    return out;
}

ReadingConverter::ReadingConverter()
    : kana_(kKanaPairs, kKanaPairsCount),
      longVowels_(kLongVowelPairs, kLongVowelPairsCount),
      morae_(kMoraPairs, kMoraPairsCount),
      comparison_(kComparisonPairs, kComparisonPairsCount),
      smallKana_(kSmallKanaPairs, kSmallKanaPairsCount) {}

const ReadingConverter& ReadingConverter::shared() {
    static const ReadingConverter converter;
    return converter;
}

std::string ReadingConverter::withAccent(const std::string& reading) const {
    // A reading that already has a mark, space or split is returned unchanged.
    if (containsCharacter(reading, kAccent) || containsCharacter(reading, kSpace) ||
        containsCharacter(reading, kSplit)) {
        return reading;
    }
    const std::string split = morae_.rewrite(reading);
    // Morae end at the separators; count them and drop them, marking the nucleus on the way.
    size_t morae = 0;
    // Stops one byte short so that split[i + 1] is always in range.
    for (size_t i = 0; i + 1 < split.size();
         i += isLeadByte(static_cast<unsigned char>(split[i])) ? 2 : 1) {
        if (split[i] == kSpace[0] && split[i + 1] == kSpace[1]) ++morae;
    }
    std::string out;
    out.reserve(split.size() + 2);
    size_t seen = 0;
    for (size_t i = 0; i < split.size();) {
        const auto b = static_cast<unsigned char>(split[i]);
        const size_t w = isLeadByte(b) && i + 1 < split.size() ? 2 : 1;
        if (w == 2 && split[i] == kSpace[0] && split[i + 1] == kSpace[1]) {
            ++seen;
            // The mark goes after the separator of mora morae - 2; with 5 morae it follows the
            // third. Readings under 4 morae get no mark.
            if (morae >= 4 && seen == morae - 2) out += kAccent;
        } else {
            out.append(split, i, w);
        }
        i += w;
    }
    const size_t at = out.find(kLongAccent);
    // Only the first occurrence at an even byte offset is swapped, so the nucleus lands before ー
    // and not on it.
    if (at != std::string::npos && at % 2 == 0) out.replace(at, 4, kAccentLong);
    return out;
}

std::string ReadingConverter::rubyText(bool hasText, const std::string& analysed,
                                       const std::string& reading) const {
    if (!hasText) return kana_.rewrite(withAccent(reading));
    std::string s = analysed;
    // A trailing comma of the analysed string is dropped before comparing.
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, kComma) == 0) s.resize(s.size() - 2);
    if (reading.empty()) return std::string(kSpace) + s + kSpace;
    const std::string r = longVowels_.rewrite(kana_.rewrite(reading));
    // When the two forms agree, the analysed string is kept as it is; otherwise the written
    // reading gets the default accent.
    if (comparison_.rewrite(s) == r) return s;
    return kana_.rewrite(withAccent(r));
}

}  // namespace kvxlang
