// kvxread: reads Japanese text the way the engine does and prints, for every input line, the
// reading in katakana as the words spell it, a tab and the phonetic symbol string (UTF-8 in,
// UTF-8 out). With --explain it also prints the best path of each analysis unit word by word,
// which shows why a reading came out as it did.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kvxlang/analysis/lattice.h"
#include "kvxlang/api/handle.h"
#include "kvxlang/kvxlang.h"
#include "platform/engine_text.h"
#include "platform/win32.h"

namespace {

// Printed to standard output for --help and appended to standard error after every argument error,
// which then exits with 2.
const char kUsage[] =
    "usage: kvxread [options] [TEXT...]\n"
    "Reads each TEXT argument, each line of the --file inputs, or each line of standard input\n"
    "when neither is given, and prints one line per input line: the reading in katakana, a tab\n"
    "and the phonetic symbol string. The reading keeps the words' own spelling (ヴァ, グェ);\n"
    "the phonetic string spells every mora in the forms the synthesis speaks (バ, グエ).\n"
    "  --dict PATH        system dictionary (default: build/data/system.dic)\n"
    "  --user-dict PATH   a user dictionary; may be repeated (at most 15)\n"
    "  --mode NAME=VALUE  a reading property: numeric=1..3, separate=0..255, sign=1..2,\n"
    "                     tags=0..1; may be repeated or given as a comma-separated list\n"
    "  --file PATH        read lines from a file ('-' for standard input); may be repeated\n"
    "  --divide N         also cut the text into pieces with division mode N (1..3) and print\n"
    "                     them after a second tab, each followed by /W (word end), /S\n"
    "                     (sentence end) or /WS, separated by '|'\n"
    "  --explain          after each line, the words of each unit's best path:\n"
    "                     surface, reading, part of speech, record kind and score\n"
    "  --help             this text\n";

// Two passes: the first call only measures the UTF-16 length, the second converts into a buffer of
// that size. Empty input and a conversion that reports no characters both give an empty result.
std::u16string toWide(const std::string& in, UINT from) {
    if (in.empty()) return {};
    const int wide =
        MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
    if (wide <= 0) return {};
    std::u16string w(static_cast<size_t>(wide), u'\0');
    MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()),
                        reinterpret_cast<LPWSTR>(&w[0]), wide);
    return w;
}
// Input text as the engine's W forms convert it: a character without a Shift_JIS form becomes a
// space instead of a question mark that would be read aloud; the yen and euro signs get the
// engine's forms.
std::string toSjis(const std::string& utf8) {
    // The text goes through UTF-16 so that platform::toEngineShiftJis sees whole characters, not
    // UTF-8 bytes.
    const std::u16string w = toWide(utf8, CP_UTF8);
    std::string out;
    platform::toEngineShiftJis(w.data(), w.size(), &out);
    return out;
}
std::string toUtf8(const std::string& sjis) {
    std::u16string w = toWide(sjis, 932);
    platform::restoreEngineSigns(&w[0], w.size());
    // Checked after restoreEngineSigns, which receives a size of 0 for empty text; empty text and
    // a failed conversion both give an empty string.
    if (w.empty()) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(w.data()),
                                          static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(w.data()), static_cast<int>(w.size()),
                        &out[0], bytes, nullptr, nullptr);
    return out;
}

// The katakana of a phonetic string: its morae without marks, commands or boundaries.
std::string readingOf(const std::string& phonetic) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(phonetic.data());
    for (size_t i = 0; i + 1 < phonetic.size();) {
        const bool lead = (p[i] >= 0x81 && p[i] <= 0x9F) || (p[i] >= 0xE0 && p[i] <= 0xFC);
        if (!lead) {
            ++i;
            continue;
        }
        const unsigned c = p[i] << 8 | p[i + 1];
        if ((c >= 0x8340 && c <= 0x8396) || c == 0x815B) out.append(phonetic, i, 2);
        i += 2;
    }
    return out;
}

// Word records hold double-byte codes, so a character count becomes twice as many bytes. A missing
// or empty field prints as "-" so the tab-separated columns stay in place.
std::string recordText(const char* text, size_t characters) {
    if (text == nullptr || characters == 0) return "-";
    return toUtf8(std::string(text, 2 * characters));
}

// Prints the words of every unit's best path.
class Explainer : public kvxlang::PathObserver {
  public:
    explicit Explainer(const kvxlang::NodePool& pool) : pool_(pool) {}
    void unitPath(const kvxlang::NormalisedUnit& unit, const kvxlang::BestPath& path) override {
        std::printf("#\tunit\t%s\tscore %d\tpool %zu bytes\n", toUtf8(unit.text).c_str(),
                    path.score, pool_.used());
        for (const kvxlang::LatticeNode* n = path.first; n != nullptr; n = n->pathNext) {
            const kvxlang::WordRecord& w = *n->word;
            std::printf("#\t%s\t%s\tpos %u\tkind %u\tscore %d\n",
                        recordText(w.surface, w.surfaceLength).c_str(),
                        recordText(w.reading, kvxlang::recordReadingLength(w)).c_str(),
                        w.partOfSpeech, w.recordKind, n->score);
        }
        for (size_t i = 0; i < path.unknownCount; ++i) {
            // Each unknown character is a 16-bit double-byte code, split high byte first into the
            // two Shift_JIS bytes that toUtf8 expects.
            const char c[2] = {static_cast<char>(path.unknown[i] >> 8),
                               static_cast<char>(path.unknown[i] & 0xFF)};
            std::printf("#\tunknown\t%s\n", toUtf8(std::string(c, 2)).c_str());
        }
    }

  private:
    // Only a reference: main binds it to handle->analysis.pool, which must stay alive while the
    // observer is installed.
    const kvxlang::NodePool& pool_;
};

// The default dictionary: where ./run.sh builds it, found from the executable or from the
// current directory.
std::string defaultDictionary(const char* argv0) {
    std::vector<std::string> candidates;
    std::string exe = argv0 != nullptr ? argv0 : "";
    const size_t slash = exe.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
    candidates.push_back(dir + "/../data/system.dic");
    candidates.push_back(dir + "/../../build/data/system.dic");
    candidates.push_back("build/data/system.dic");
    for (const std::string& c : candidates) {
        if (std::ifstream(c, std::ios::binary)) return c;
    }
    return candidates.back();
}

// Accepts a comma-separated list such as "numeric=2,sign=1", naming each property by word or by
// its number 1 to 4. The value must be a whole decimal integer with nothing after it. An item
// without '=', such as the empty item in "a,,b", an unknown name or a value the handle refuses all
// give false. Range checks are left to LNG2_setProperty.
bool setMode(LNG2_HANDLE handle, const std::string& settings) {
    std::stringstream list(settings);
    std::string item;
    while (std::getline(list, item, ',')) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        const std::string name = item.substr(0, eq);
        char* end = nullptr;
        const long value = std::strtol(item.c_str() + eq + 1, &end, 10);
        if (end == item.c_str() + eq + 1 || *end != '\0') return false;
        int32_t id = 0;
        if (name == "numeric" || name == "1") id = LNG2PROP_NUMERICMODE;
        if (name == "separate" || name == "2") id = LNG2PROP_SEPARATEMODE;
        if (name == "sign" || name == "3") id = LNG2PROP_SIGNMODE;
        if (name == "tags" || name == "4") id = LNG2PROP_TEXTCOMMAND;
        if (id == 0 || LNG2_setProperty(handle, id, static_cast<int32_t>(value)) != 0) {
            return false;
        }
    }
    return true;
}

// Analyses one line into its phonetic symbol string and, with a division mode, its pieces of
// divided text ("text/WS|text/W|..."); false with a message when it fails.
bool analyseLine(LNG2_HANDLE handle, const std::string& line, int32_t divide, std::string* out,
                 std::string* outPieces, std::string* error) {
    std::string text = toSjis(line);
    std::string phonetic, pieces;
    Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
    // LNG2_analyzeA may consume only part of the text per call, advancing record.text. The loop
    // appends each call's result until the terminator, stopping early on an error or when a call
    // made no progress, which would otherwise loop forever.
    while (*record.text != '\0') {
        const char* before = record.text;
        Lng2DivText* list = nullptr;
        const int32_t code = LNG2_analyzeA(handle, &record, divide != 0 ? &list : nullptr, divide);
        for (const Lng2DivText* n = list; n != nullptr; n = n->next) {
            if (!pieces.empty()) pieces += "|";
            pieces += toUtf8(n->text);
            // Piece kinds are bit flags. A piece with both bits set prints as "text/WS", one with
            // neither bit set gets no suffix, and pieces are joined with '|'.
            if (n->kind != 0) pieces += "/";
            if (n->kind & LNG2DIV_WORD) pieces += "W";
            if (n->kind & LNG2DIV_SENTENCE) pieces += "S";
        }
        LNG2_freeDivTextA(list);
        if (record.result != nullptr) phonetic.append(record.result, record.resultLength);
        // Each call's result is freed once copied and the pointer reset, so the next call starts
        // with no result pointer.
        LNG2_freeMem(record.result);
        record.result = nullptr;
        // On failure *out and *outPieces are left untouched, so the partial phonetic string is
        // discarded.
        if (code != 0) {
            const char* name = LNG2_getErrorStrA(code);
            *error = std::string("analysis failed: ") + (name != nullptr ? name : "unknown code");
            return false;
        }
        if (record.text == before) break;
    }
    *out = std::move(phonetic);
    if (outPieces != nullptr) *outPieces = std::move(pieces);
    return true;
}

// The reading column comes from a second handle whose morae keep the spelling of the words'
// readings (ヴァイオリン, not the バイオリン the phonetic string speaks); the phonetic string
// and the divided text come from the first.
bool readLine(LNG2_HANDLE handle, LNG2_HANDLE speller, const std::string& line, int32_t divide,
              std::string* out, std::string* error) {
    std::string phonetic, spelled, pieces;
    if (!analyseLine(handle, line, divide, &phonetic, &pieces, error)) return false;
    if (!analyseLine(speller, line, 0, &spelled, nullptr, error)) return false;
    *out = toUtf8(readingOf(spelled)) + "\t" + toUtf8(phonetic);
    if (divide != 0) *out += "\t" + pieces;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dictionary;
    std::vector<std::string> userDictionaries, modes, files, texts;
    bool explain = false;
    int32_t divide = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value. A missing value prints usage and exits
        // with 2 straight from inside the parse loop.
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kvxread: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            *into = argv[++i];
        };
        std::string v;
        if (a == "--dict") {
            value(&dictionary);
        } else if (a == "--user-dict") {
            value(&v);
            userDictionaries.push_back(v);
        } else if (a == "--mode") {
            value(&v);
            modes.push_back(v);
        } else if (a == "--file") {
            value(&v);
            files.push_back(v);
        } else if (a == "--divide") {
            value(&v);
            if (v.size() != 1 || v[0] < '1' || v[0] > '3') {
                std::fprintf(stderr, "kvxread: --divide takes 1, 2 or 3\n%s", kUsage);
                return 2;
            }
            divide = v[0] - '0';
        } else if (a == "--explain") {
            explain = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "kvxread: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            texts.push_back(a);
        }
    }
    // Checked before the paths are copied into set.userPath, which holds at most LNG2_USERDIC_MAX
    // entries.
    if (userDictionaries.size() > LNG2_USERDIC_MAX) {
        std::fprintf(stderr, "kvxread: at most %d user dictionaries\n", LNG2_USERDIC_MAX);
        return 2;
    }
    if (dictionary.empty()) dictionary = defaultDictionary(argv[0]);

    // Zero-initialised so unused userPath entries are null. In failed, bit 0 reports the system
    // dictionary and bit i+1 reports user dictionary i.
    Lng2DictionarySet set{};
    set.systemPath = dictionary.c_str();
    for (size_t i = 0; i < userDictionaries.size(); ++i)
        set.userPath[i] = userDictionaries[i].c_str();
    LNG2_HANDLE handle = nullptr;
    LNG2_HANDLE speller = nullptr;
    const int32_t created = LNG2_createA(&handle, &set, 0);
    Lng2DictionarySet spellerSet = set;
    // The speller is created only when the first handle was. It gets its own copy of the set so
    // its failed bits are separate, and a first failure carries through as its code.
    const int32_t spellerCreated = created == 0 ? LNG2_createA(&speller, &spellerSet, 0) : created;
    if (created != 0 || (set.failed & 1u) || spellerCreated != 0 || (spellerSet.failed & 1u)) {
        std::fprintf(stderr, "kvxread: cannot open the system dictionary %s\n", dictionary.c_str());
        if (handle != nullptr) LNG2_destroy(handle);
        if (speller != nullptr) LNG2_destroy(speller);
        return 1;
    }
    // Only the speller keeps the readings' spelling; the first handle produces the spoken forms.
    speller->analysis.keepReadingSpelling = true;
    for (size_t i = 0; i < userDictionaries.size(); ++i) {
        // A user dictionary that fails to open is only reported; the system dictionary failing is
        // fatal.
        if (set.failed & (1u << (i + 1))) {
            std::fprintf(stderr, "kvxread: cannot open the user dictionary %s\n",
                         userDictionaries[i].c_str());
        }
    }
    for (const std::string& m : modes) {
        // Every mode goes to both handles so the reading and phonetic columns are analysed under
        // the same properties.
        if (!setMode(handle, m) || !setMode(speller, m)) {
            std::fprintf(stderr, "kvxread: bad --mode %s\n%s", m.c_str(), kUsage);
            LNG2_destroy(handle);
            LNG2_destroy(speller);
            return 2;
        }
    }
    Explainer explainer(handle->analysis.pool);
    // The observer sits only on the first handle, so --explain shows the analysis behind the
    // phonetic string, not the speller's.
    if (explain) handle->analysis.observer = &explainer;

    int failures = 0;
    auto handleLine = [&](std::string line, const std::string& where) {
        // Dropping a trailing '\r' lets files with CRLF line ends read like LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string out, error;
        if (readLine(handle, speller, line, divide, &out, &error)) {
            std::printf("%s\n", out.c_str());
        } else {
            // A failed line still prints an empty line, keeping one output line per input line.
            // Flushing after each line lets a pipe see results as they come.
            std::printf("\n");
            std::fprintf(stderr, "kvxread: %s: %s\n", where.c_str(), error.c_str());
            ++failures;
        }
        std::fflush(stdout);
    };
    // Order: text arguments first, then each --file in the order given, and standard input only
    // when neither was given.
    for (size_t i = 0; i < texts.size(); ++i)
        handleLine(texts[i], "argument " + std::to_string(i + 1));
    for (const std::string& f : files) {
        std::ifstream file;
        std::istream* in = &std::cin;
        // "-" reads standard input. A file that cannot be opened counts as a failure and the
        // remaining files are still read.
        if (f != "-") {
            file.open(f, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "kvxread: cannot read %s\n", f.c_str());
                ++failures;
                continue;
            }
            in = &file;
        }
        std::string line;
        for (size_t n = 1; std::getline(*in, line); ++n)
            handleLine(line, f + ":" + std::to_string(n));
    }
    if (texts.empty() && files.empty()) {
        std::string line;
        for (size_t n = 1; std::getline(std::cin, line); ++n) {
            handleLine(line, "line " + std::to_string(n));
        }
    }
    LNG2_destroy(handle);
    LNG2_destroy(speller);
    // Exit 1 when any line or file failed, even if others succeeded.
    return failures == 0 ? 0 : 1;
}
