// Shows the phonetic symbol strings that kvxlang writes for a few hand-made word lists: the
// words with their readings, accents and boundaries go in, the string comes out.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "kvxlang/analysis/unit_context.h"
#include "kvxlang/reading/node_preparation.h"
#include "kvxlang/reading/phonetic_writer.h"
#include "platform/win32.h"

using namespace kvxlang;

namespace {

std::string convert(const std::string& in, UINT from, UINT to) {
    if (in.empty()) return {};
    const int wide =
        MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
    if (wide <= 0) return {};
    std::u16string w(static_cast<size_t>(wide), u'\0');
    MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()),
                        reinterpret_cast<LPWSTR>(&w[0]), wide);
    const int bytes = WideCharToMultiByte(to, 0, reinterpret_cast<LPCWSTR>(w.data()), wide, nullptr,
                                          0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(to, 0, reinterpret_cast<LPCWSTR>(w.data()), wide, &out[0], bytes, nullptr,
                        nullptr);
    return out;
}

// One word as the analysis would hand it over (text in UTF-8).
struct DemoWord {
    const char* surface;
    const char* reading;
    int accent;             // dictionary accent, -1 none (taken from "’" in the reading)
    uint8_t prosodicClass;  // 9 and 10 particles, 13 auxiliaries, 16 symbols
    uint8_t state;          // boundary after the word: 0 none, 1..7
    int phraseAccent;       // accent nucleus of the phrase this word ends, -1 unchanged
    uint16_t pos = 1;
    uint8_t recordKind = kRecordSystem;
    uint16_t commandCode = 0, commandValue = 0;
    uint32_t flags = 0;
    bool wordEnd = false, sentenceEnd = false;
};

DemoWord w(const char* s, const char* r, int accent, uint8_t cls = 1, uint8_t state = 0,
           int phraseAccent = -1) {
    return DemoWord{s, r, accent, cls, state, phraseAccent};
}
DemoWord fullStop() {
    DemoWord d = w("。", "", 0, 16, 2);
    d.pos = kPosSentenceEnd;
    d.wordEnd = d.sentenceEnd = true;
    return d;
}
DemoWord speed(uint16_t value) {
    DemoWord d = w("<速さ>", "", 0, 6);
    d.recordKind = kRecordCommand;
    d.commandCode = kCommandSpeed;
    d.commandValue = value;
    return d;
}
DemoWord user(const char* s, const char* r) {
    DemoWord d = w(s, r, -1);
    d.recordKind = kRecordUser;
    d.wordEnd = true;
    return d;
}

struct Sample {
    const char* title;
    std::vector<DemoWord> words;
    unsigned divisionMode;
};

std::string writeSample(const Sample& sample) {
    std::deque<std::string> texts;
    std::deque<WordRecord> records;
    std::deque<WordNode> nodes;
    std::deque<PhraseChunk> chunks;
    UnitContext unit;
    for (const DemoWord& d : sample.words) {
        texts.push_back(convert(d.surface, CP_UTF8, 932));
        const std::string& surface = texts.back();
        texts.push_back(convert(d.reading, CP_UTF8, 932));
        const std::string& reading = texts.back();
        records.emplace_back();
        WordRecord& r = records.back();
        r.partOfSpeech = d.pos;
        r.recordKind = d.recordKind;
        r.accent = d.accent < 0 ? kNoAccent : static_cast<uint8_t>(d.accent);
        r.surface = surface.c_str();
        r.surfaceLength = static_cast<uint8_t>(surface.size() / 2);
        r.reading = reading.c_str();
        r.readingLength = static_cast<uint8_t>(reading.size() / 2);
        r.commandCode = d.commandCode;
        r.commandValue = d.commandValue;
        nodes.emplace_back();
        WordNode& n = nodes.back();
        n.entry = &r;
        n.prosodicClass = d.prosodicClass;
        n.subclass = d.prosodicClass == 16 ? 1 : 0;
        n.initialState = d.state;
        n.flags = d.flags;
        n.wordEnd = d.wordEnd;
        n.sentenceEnd = d.sentenceEnd;
        chunks.emplace_back();
        chunks.back().firstWord = chunks.back().lastWord = &n;
        n.chunk = &chunks.back();
        if (unit.lastNode) {
            unit.lastNode->next = &n;
            n.prev = unit.lastNode;
            unit.lastChunk->next = &chunks.back();
            chunks.back().prev = unit.lastChunk;
        } else {
            unit.firstNode = &n;
            unit.firstChunk = &chunks.back();
        }
        unit.lastNode = &n;
        unit.lastChunk = &chunks.back();
    }
    if (prepareUnitNodes(unit) != 0) return "(out of memory)";
    // Phrase accents stand in for the accent rules, which are not wired in yet.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (sample.words[i].phraseAccent >= 0)
            nodes[i].accentPosition = static_cast<int16_t>(sample.words[i].phraseAccent);
    applyBoundaryAndAccentRules(unit);
    if (writePreparedUnit(unit, sample.divisionMode) != 0) return "(out of memory)";
    return convert(unit.result, 932, CP_UTF8);
}

// Width of UTF-8 text on a terminal: two columns for anything outside ASCII.
int columns(const char* text) {
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80)
            n += 1;
        else if ((*p & 0xC0) != 0x80)
            n += 2;
    }
    return n;
}

void show(const Sample& s) {
    std::printf("%s\n", s.title);
    for (const DemoWord& d : s.words) {
        std::vector<std::string> parts;
        if (d.recordKind == kRecordCommand)
            parts.push_back("command " + std::to_string(d.commandCode) + ", value " +
                            std::to_string(d.commandValue));
        else if (*d.reading)
            parts.push_back(std::string("reading ") + d.reading);
        if (d.accent > 0) parts.push_back("accent " + std::to_string(d.accent));
        if (d.prosodicClass != 1 && d.recordKind != kRecordCommand)
            parts.push_back("class " + std::to_string(d.prosodicClass));
        if (d.state) parts.push_back("boundary " + std::to_string(d.state));
        if (d.phraseAccent >= 0) parts.push_back("phrase accent " + std::to_string(d.phraseAccent));
        std::string line;
        for (const std::string& p : parts) line += (line.empty() ? "" : ", ") + p;
        std::printf("  %s%*s %s\n", d.surface, 12 - columns(d.surface), "", line.c_str());
    }
    if (s.divisionMode) std::printf("  (word and sentence markers asked for)\n");
    std::printf("  => %s\n\n", writeSample(s).c_str());
}

}  // namespace

int main() {
    const Sample samples[] = {
        {"今日はいい天気です。",
         {w("今日", "キョー", 1), w("は", "ワ", 0, 9, 6, 1), w("いい", "イー", 1),
          w("天気", "テンキ", 1), w("です", "デス", 0, 13, 0, 1), fullStop()},
         0},
        {"私が学校に行きます。",
         {w("私", "ワタシ", 0), w("が", "ガ", 0, 9, 7), w("学校", "ガッコー", 0),
          w("に", "ニ", 0, 9, 7), w("行き", "イキ", 0), w("ます", "マス", 0, 13, 0, 3), fullStop()},
         0},
        {"<速さ7>こんにちは。", {speed(7), w("こんにちは", "コンニチワ", 0), fullStop()}, 0},
        {"日本銀行です。 (user word ニ’ホン＿ギ’ンコー, markers)",
         {user("日本銀行", "ニ’ホン＿ギ’ンコー"), w("です", "デス", 0, 13, 0, 4), fullStop()},
         3},
        {"。 (alone)", {fullStop()}, 0},
    };
    std::printf("Phonetic symbol strings written from hand-made word lists\n\n");
    for (const Sample& s : samples) show(s);
    return 0;
}
