#include "kvxlang/dict/word_entry.h"

#include "kvxlang/dict/full_width.h"
#include "kvxlang/dict/reading_check.h"
#include "kvxlang/dict/word_classes.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

namespace {

// Normalises a surface: spaces, tabs and control characters (everything that normalises to
// the full-width space) are left out. False when it has more than `limit` characters.
bool normaliseSurface(const char* text, uint16_t* out, size_t limit, size_t* length) {
    *length = 0;
    if (text == nullptr) return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    for (size_t i = 0; bytes[i] != 0;) {
        const NormalisedChar c = normaliseChar(bytes[i], bytes[i + 1]);
        i += c.consumed;
        if (c.code == kFullSpace) continue;
        if (*length == limit) return false;
        out[(*length)++] = c.code;
    }
    return true;
}

// Normalises a reading: ASCII and full-width spaces are left out, hiragana become katakana
// and "－" becomes "ー". False when it has more than `limit` characters.
bool normaliseReading(const char* text, uint16_t* out, size_t limit, size_t* length) {
    *length = 0;
    if (text == nullptr) return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    for (size_t i = 0; bytes[i] != 0;) {
        if (bytes[i] == ' ') {
            ++i;
            continue;
        }
        if (bytes[i] == 0x81 && bytes[i + 1] == 0x40) {
            i += 2;
            continue;
        }
        const NormalisedChar c = normaliseChar(bytes[i], bytes[i + 1]);
        i += c.consumed;
        if (*length == limit) return false;
        uint16_t code = hiraganaToKatakana(c.code);
        if (code == kFullMinus) code = kLongVowelMark;
        out[(*length)++] = code;
    }
    return true;
}

bool surfaceEndsWith(const uint16_t* text, size_t length, const InflectionEnding& ending) {
    if (length < ending.length) return false;
    const uint16_t* tail = text + length - ending.length;
    for (size_t i = 0; i < ending.length; ++i) {
        if (tail[i] != ending.hiragana[i] && tail[i] != ending.katakana[i]) return false;
    }
    return true;
}

bool readingEndsWith(const uint16_t* text, size_t length, const InflectionEnding& ending) {
    if (length < ending.length) return false;
    const uint16_t* tail = text + length - ending.length;
    for (size_t i = 0; i < ending.length; ++i) {
        if (tail[i] != ending.katakana[i]) return false;
    }
    return true;
}

const InflectionEnding* surfaceEnding(const uint16_t* text, size_t length, uint16_t wordClass) {
    int count = 0;
    const InflectionEnding* endings = endingsOfClass(wordClass, &count);
    for (int i = 0; i < count; ++i) {
        if (surfaceEndsWith(text, length, endings[i])) return &endings[i];
    }
    return nullptr;
}

const InflectionEnding* readingEnding(const uint16_t* text, size_t length, uint16_t wordClass) {
    int count = 0;
    const InflectionEnding* endings = endingsOfClass(wordClass, &count);
    for (int i = 0; i < count; ++i) {
        if (readingEndsWith(text, length, endings[i])) return &endings[i];
    }
    return nullptr;
}

bool isInflecting(uint16_t wordClass) {
    return wordClass >= kFirstInflectingClass && wordClass <= kLastInflectingClass;
}

}  // namespace

int32_t buildEntry(const char* surface, const char* reading, uint16_t wordClass, EntryMode mode,
                   WordEntry* entry) {
    const bool registering = mode == EntryMode::kRegister;
    *entry = WordEntry{};
    size_t surfaceLength = 0;
    if (!normaliseSurface(surface, entry->surface, kMaxSurfaceChars, &surfaceLength)) {
        return LNG2RET_WRITESTRLEN;
    }
    if (registering && surfaceLength == 0) return LNG2RET_WRITESTRLEN;
    size_t readingLength = 0;
    if (!normaliseReading(reading, entry->reading, kMaxReadingChars, &readingLength)) {
        return LNG2RET_READSTRLEN;
    }
    if (wordClass > kMaxWordClass || (registering && wordClass == 0)) return LNG2RET_KIND;

    uint16_t code = partOfSpeechOfPlainClass(wordClass);
    if (isInflecting(wordClass)) {
        const InflectionEnding* fromSurface =
            surfaceEnding(entry->surface, surfaceLength, wordClass);
        if (registering) {
            if (fromSurface == nullptr) return LNG2RET_READSTRFORM;
            if (!readingEndsWith(entry->reading, readingLength, *fromSurface)) {
                return LNG2RET_MISSMUCH;
            }
            surfaceLength -= fromSurface->length;
            readingLength -= fromSurface->length;
            code = fromSurface->partOfSpeech;
        } else if (wordClass == kFirstInflectingClass) {
            // A godan key keeps its ending: the row it names is one of nine.
            code = kAnyGodanVerb;
        } else {
            const InflectionEnding* fromReading =
                readingEnding(entry->reading, readingLength, wordClass);
            if (fromSurface != nullptr) surfaceLength -= fromSurface->length;
            if (fromReading != nullptr) readingLength -= fromReading->length;
            const bool bothAgree = fromSurface != nullptr && fromReading != nullptr &&
                                   fromSurface->partOfSpeech == fromReading->partOfSpeech;
            const InflectionEnding* either = fromSurface != nullptr ? fromSurface : fromReading;
            if (bothAgree) {
                code = fromSurface->partOfSpeech;
            } else if (wordClass == 14 && either != nullptr) {
                code = either->partOfSpeech;  // an i-adjective is known by either ending
            } else {
                code = wildcardOfClass(wordClass);
            }
        }
    }

    if (registering) {
        const int32_t readingCode = checkReading(entry->reading, readingLength);
        if (readingCode != 0) return readingCode;
        if (surfaceLength == 0) return LNG2RET_WRITESTRLEN;  // the surface was its ending alone
    }
    entry->partOfSpeech = code;
    entry->surfaceLength = static_cast<uint8_t>(surfaceLength);
    entry->readingLength = static_cast<uint8_t>(readingLength);
    // Characters past the cut ending are cleared so that entries compare as a whole.
    for (size_t i = surfaceLength; i < kMaxSurfaceChars; ++i) entry->surface[i] = 0;
    for (size_t i = readingLength; i < kMaxReadingChars; ++i) entry->reading[i] = 0;
    return 0;
}

void packEntry(const WordEntry& entry, uint8_t* out) {
    const uint16_t size = entry.size();
    out[0] = static_cast<uint8_t>(size & 0xFF);
    out[1] = static_cast<uint8_t>(size >> 8);
    out[2] = static_cast<uint8_t>(entry.partOfSpeech & 0xFF);
    out[3] = static_cast<uint8_t>(entry.partOfSpeech >> 8);
    out[4] = entry.surfaceLength;
    out[5] = entry.readingLength;
    uint8_t* p = out + kWordEntryHeaderBytes;
    for (size_t i = 0; i < entry.surfaceLength; ++i, p += 2) {
        p[0] = static_cast<uint8_t>(entry.surface[i] >> 8);
        p[1] = static_cast<uint8_t>(entry.surface[i] & 0xFF);
    }
    for (size_t i = 0; i < entry.readingLength; ++i, p += 2) {
        p[0] = static_cast<uint8_t>(entry.reading[i] >> 8);
        p[1] = static_cast<uint8_t>(entry.reading[i] & 0xFF);
    }
}

bool peekEntry(const uint8_t* data, size_t available, PackedEntryShape* shape) {
    if (available < kWordEntryHeaderBytes) return false;
    const size_t size = static_cast<size_t>(data[0] | data[1] << 8);
    const uint8_t surfaceLength = data[4];
    const uint8_t readingLength = data[5];
    if (surfaceLength > kMaxSurfaceChars || readingLength > kMaxReadingChars) return false;
    if (size != kWordEntryHeaderBytes + 2u * (surfaceLength + readingLength)) return false;
    if (size > available) return false;
    shape->size = static_cast<uint16_t>(size);
    shape->surfaceLength = surfaceLength;
    return true;
}

bool unpackEntry(const uint8_t* data, size_t available, WordEntry* entry) {
    *entry = WordEntry{};
    PackedEntryShape shape;
    if (!peekEntry(data, available, &shape)) return false;
    const uint8_t surfaceLength = shape.surfaceLength;
    const uint8_t readingLength = data[5];
    entry->partOfSpeech = static_cast<uint16_t>(data[2] | data[3] << 8);
    entry->surfaceLength = surfaceLength;
    entry->readingLength = readingLength;
    const uint8_t* p = data + kWordEntryHeaderBytes;
    for (size_t i = 0; i < surfaceLength; ++i, p += 2) {
        entry->surface[i] = static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    for (size_t i = 0; i < readingLength; ++i, p += 2) {
        entry->reading[i] = static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    return true;
}

}  // namespace kvxlang
