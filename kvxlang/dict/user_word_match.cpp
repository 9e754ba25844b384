#include "kvxlang/dict/user_word_match.h"

#include <cstring>

#include "kvxlang/dict/word_classes.h"

namespace kvxlang {

namespace {

constexpr uint16_t kPosSuru = 116;
constexpr uint16_t kPosZuru = 117;

bool sameCodes(const uint16_t* a, const uint16_t* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// `rest` is exactly the ending of a word of this code: the whole ending, or for the suru
// verbs its first character alone. Surfaces may write the ending in either kana.
bool restIsEnding(const uint16_t* rest, size_t length, uint16_t partOfSpeech, bool surface) {
    const InflectionEnding* ending = endingOfPartOfSpeech(partOfSpeech);
    if (ending == nullptr) return false;
    const bool firstAlone = partOfSpeech == kPosSuru || partOfSpeech == kPosZuru;
    if (length != ending->length && !(firstAlone && length == 1)) return false;
    for (size_t i = 0; i < length; ++i) {
        const bool katakana = rest[i] == ending->katakana[i];
        const bool hiragana = surface && rest[i] == ending->hiragana[i];
        if (!katakana && !hiragana) return false;
    }
    return true;
}

bool textMatches(const uint16_t* key, size_t keyLength, const uint16_t* stored, size_t storedLength,
                 uint16_t partOfSpeech, bool surface) {
    if (keyLength == 0) return true;
    if (keyLength <= storedLength) return sameCodes(key, stored, keyLength);
    return sameCodes(key, stored, storedLength) &&
           restIsEnding(key + storedLength, keyLength - storedLength, partOfSpeech, surface);
}

// Copies the text into a NUL-terminated field, cutting it to the field.
void copyField(const std::string& text, char* field, size_t size) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

void appendCodes(const uint16_t* codes, size_t count, std::string* out) {
    for (size_t i = 0; i < count; ++i) {
        out->push_back(static_cast<char>(codes[i] >> 8));
        out->push_back(static_cast<char>(codes[i] & 0xFF));
    }
}

int compareSurfaces(const WordEntry& a, const WordEntry& b) {
    const size_t common = a.surfaceLength < b.surfaceLength ? a.surfaceLength : b.surfaceLength;
    for (size_t i = 0; i < common; ++i) {
        if (a.surface[i] != b.surface[i]) return a.surface[i] < b.surface[i] ? -1 : 1;
    }
    if (a.surfaceLength == b.surfaceLength) return 0;
    return a.surfaceLength < b.surfaceLength ? -1 : 1;
}

bool sameWord(const WordEntry& a, const WordEntry& b) {
    return compareSurfaces(a, b) == 0 && a.partOfSpeech == b.partOfSpeech &&
           a.readingLength == b.readingLength && sameCodes(a.reading, b.reading, a.readingLength);
}

bool entryMatchesKey(const WordEntry& key, const WordEntry& stored) {
    return textMatches(key.surface, key.surfaceLength, stored.surface, stored.surfaceLength,
                       stored.partOfSpeech, true) &&
           textMatches(key.reading, key.readingLength, stored.reading, stored.readingLength,
                       stored.partOfSpeech, false) &&
           searchCodeCovers(key.partOfSpeech, stored.partOfSpeech);
}

void fillSearchHit(const WordEntry& stored, Lng2SearchHit* hit) {
    const InflectionEnding* ending = endingOfPartOfSpeech(stored.partOfSpeech);
    std::string text;
    appendCodes(stored.surface, stored.surfaceLength, &text);
    if (ending != nullptr) appendCodes(ending->hiragana, ending->length, &text);
    copyField(text, hit->surface, sizeof hit->surface);
    text.clear();
    appendCodes(stored.reading, stored.readingLength, &text);
    if (ending != nullptr) appendCodes(ending->katakana, ending->length, &text);
    copyField(text, hit->reading, sizeof hit->reading);
    hit->wordClass = wordClassOfPartOfSpeech(stored.partOfSpeech);
}

}  // namespace kvxlang
