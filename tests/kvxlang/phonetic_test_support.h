// Helpers for the phonetic string tests: UTF-8 <-> Shift_JIS conversion and a builder that makes
// a unit's word nodes, records and chunks from short descriptions.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kvxlang/analysis/unit_context.h"
#include "kvxlang/reading/node_preparation.h"
#include "kvxlang/reading/phonetic_writer.h"
#include "platform/win32.h"

namespace kvxlang::testing {

inline std::string convert(const std::string& in, UINT from, UINT to) {
    if (in.empty()) return {};
    const int wide =
        MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
    std::u16string w(static_cast<size_t>(wide), u'\0');
    MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()),
                        reinterpret_cast<LPWSTR>(&w[0]), wide);
    const int bytes = WideCharToMultiByte(to, 0, reinterpret_cast<LPCWSTR>(w.data()), wide, nullptr,
                                          0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(to, 0, reinterpret_cast<LPCWSTR>(w.data()), wide, &out[0], bytes, nullptr,
                        nullptr);
    return out;
}
inline std::string sjis(const std::string& utf8) {
    return convert(utf8, CP_UTF8, 932);
}
inline std::string utf8(const std::string& sjisText) {
    return convert(sjisText, 932, CP_UTF8);
}
inline uint16_t sjisCode(const char* utf8Char) {
    const std::string s = sjis(utf8Char);
    return s.size() == 2 ? static_cast<uint16_t>(static_cast<unsigned char>(s[0]) << 8 |
                                                 static_cast<unsigned char>(s[1]))
                         : 0;
}

// One word of a test unit. The setters chain: word("テンキ").accent(1).state(2).
struct W {
    std::string reading;  // UTF-8
    std::string surface;  // UTF-8
    bool hasEntry = true;
    uint8_t recordKind = kRecordSystem;
    uint16_t pos = 1;
    uint8_t entryAccent = kNoAccent;
    uint8_t entryFlags = 0;
    uint16_t command = 0, value = 0;
    uint8_t cls = 1, sub = 0, initial = 0;
    uint32_t flagBits = 0;
    uint8_t wordEndFlag = 0, sentenceEndFlag = 0;
    int phraseAccent = -1;  // set on the node after preparation when >= 0
    uint8_t phraseMarkType = 0;

    W& accent(uint8_t a) {
        entryAccent = a;
        return *this;
    }
    W& state(uint8_t s) {
        initial = s;
        return *this;
    }
    W& klass(uint8_t c, uint8_t s = 0) {
        cls = c;
        sub = s;
        return *this;
    }
    W& flags(uint32_t f) {
        flagBits |= f;
        return *this;
    }
    W& ends(bool word, bool sentence = false) {
        wordEndFlag = word;
        sentenceEndFlag = sentence;
        return *this;
    }
    W& user() {
        recordKind = kRecordUser;
        return *this;
    }
    W& partOfSpeech(uint16_t p) {
        pos = p;
        return *this;
    }
    W& read(const char* r) {
        reading = r;
        return *this;
    }
    W& phrase(int accentPosition, uint8_t markType = 0) {
        phraseAccent = accentPosition;
        phraseMarkType = markType;
        return *this;
    }
};

inline W word(const char* reading) {
    W w;
    w.reading = reading;
    w.surface = reading;
    return w;
}

// A word by surface, reading and part of speech.
inline W word(const char* surface, const char* reading, uint16_t pos) {
    W w;
    w.surface = surface;
    w.reading = reading;
    w.pos = pos;
    return w;
}

// A punctuation word with the attributes the analysis gives it: "？" "．" "。" are sentence ends,
// "、" "，" commas, "・" a space-like symbol.
inline W punct(const char* surface) {
    W w;
    w.surface = surface;
    w.cls = 16;
    const std::string s = surface;
    if (s == "？" || s == "。" || s == "．") {
        w.pos = kPosSentenceEnd;
        w.sub = 1;
        w.initial = s == "？" ? 1 : 2;
    } else if (s == "、" || s == "，") {
        w.pos = kPosComma;
        w.sub = 2;
        w.initial = 3;
    } else {
        w.pos = kPosSpace;
        w.sub = 5;
    }
    return w;
}

inline W command(uint16_t code, uint16_t value) {
    W w;
    w.recordKind = kRecordCommand;
    w.command = code;
    w.value = value;
    w.cls = static_cast<uint8_t>(code - 100);
    w.sub = static_cast<uint8_t>(value);
    if (code == kCommandFixedSound) w.flagBits |= kFlagFixedSound;
    return w;
}
inline W fixedSound(uint16_t value) {
    return command(kCommandFixedSound, value);
}

inline W literal(const char* text) {
    W w = word(text);
    w.recordKind = kRecordLiteral;
    w.flagBits |= kFlagTagWord;
    return w;
}

inline W noEntry() {
    W w;
    w.hasEntry = false;
    return w;
}

// Owns a unit made from W descriptions: one chunk per word.
class TestUnit {
  public:
    explicit TestUnit(const std::vector<W>& words, bool readSymbols = false) {
        unit.readSymbols = readSymbols;
        for (const W& w : words) add(w);
    }

    // Prepares and writes with the states and accents the words carry, without the boundary
    // and accent rules, so that a test sees the writer alone.
    int write(unsigned mode) {
        if (unit.firstNode == nullptr || unit.firstChunk == nullptr) return 0;
        const int rc = prepareUnitNodes(unit);
        return rc != 0 ? rc : writePreparedUnit(unit, mode);
    }

    // Runs the whole writer, boundary and accent rules included.
    int writeWithRules(unsigned mode) { return writeUnitPhoneticString(unit, mode); }

    // Prepares, applies the phrase accents the words ask for, then writes.
    int writeWithPhraseAccents(unsigned mode) {
        if (unit.firstNode == nullptr || unit.firstChunk == nullptr) return 0;
        const int rc = prepareUnitNodes(unit);
        if (rc != 0) return rc;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (specs[i].phraseAccent >= 0) {
                nodes[i].accentPosition = static_cast<int16_t>(specs[i].phraseAccent);
                nodes[i].accentMarkType = specs[i].phraseMarkType;
            }
        }
        return writePreparedUnit(unit, mode);
    }

    std::string result() const { return utf8(unit.result); }

    UnitContext unit;
    std::deque<WordNode> nodes;
    std::deque<PhraseChunk> chunks;
    std::deque<WordRecord> records;

  private:
    void add(const W& w) {
        specs.push_back(w);
        texts.push_back(sjis(w.reading));
        const std::string& reading = texts.back();
        texts.push_back(sjis(w.surface));
        const std::string& surface = texts.back();
        WordRecord* record = nullptr;
        if (w.hasEntry) {
            records.emplace_back();
            record = &records.back();
            record->partOfSpeech = w.pos;
            record->recordKind = w.recordKind;
            record->accent = w.entryAccent;
            record->entryFlags = w.entryFlags;
            record->commandCode = w.command;
            record->commandValue = w.value;
            record->surface = surface.c_str();
            record->surfaceLength = static_cast<uint8_t>(surface.size() / 2);
            record->reading = reading.empty() ? nullptr : reading.c_str();
            if (reading.size() / 2 > 255)
                record->literalLength = static_cast<uint16_t>(reading.size() / 2);
            record->readingLength =
                static_cast<uint8_t>(reading.size() / 2 > 255 ? 255 : reading.size() / 2);
        }
        nodes.emplace_back();
        WordNode& n = nodes.back();
        n.entry = record;
        n.prosodicClass = w.cls;
        n.subclass = w.sub;
        n.initialState = w.initial;
        n.flags = w.flagBits;
        n.wordEnd = w.wordEndFlag;
        n.sentenceEnd = w.sentenceEndFlag;
        chunks.emplace_back();
        PhraseChunk& c = chunks.back();
        c.firstWord = c.lastWord = &n;
        n.chunk = &c;
        if (unit.lastNode) {
            unit.lastNode->next = &n;
            n.prev = unit.lastNode;
            unit.lastChunk->next = &c;
            c.prev = unit.lastChunk;
        } else {
            unit.firstNode = &n;
            unit.firstChunk = &c;
        }
        unit.lastNode = &n;
        unit.lastChunk = &c;
    }

    std::vector<W> specs;
    std::deque<std::string> texts;
};

}  // namespace kvxlang::testing
