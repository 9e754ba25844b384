// kvxuserdic: lists, adds, removes and finds the words of a user dictionary file through the
// linguistic library, so that every change is checked and written exactly as the engine does
// it. Text on the command line and on standard output is UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvxlang/kvxlang.h"
#include "platform/win32.h"

namespace {

const char kUsage[] =
    "usage: kvxuserdic COMMAND DICTIONARY [ARGUMENTS]\n"
    "  list DICTIONARY                          every word, one per line: surface,reading,class\n"
    "  add DICTIONARY SURFACE READING CLASS     registers a word (creates the file if missing)\n"
    "  remove DICTIONARY SURFACE READING CLASS  deletes a word\n"
    "  find DICTIONARY SURFACE [READING [CLASS]]\n"
    "                                           the words that match (\"\" for any)\n"
    "SURFACE is the written form with its ending, READING its katakana reading with an optional\n"
    "accent mark (’), CLASS the word class 1..16 (0: any, in find).\n";

// Exact conversions: a character without a form in the target code page is an error rather
// than a substitute, which would name another word or file.
bool convert(const std::string& in, UINT from, UINT to, std::string* out) {
    // An empty input converts to an empty output and counts as success; callers that need a value,
    // such as the dictionary path, check for emptiness themselves.
    out->clear();
    if (in.empty()) return true;
    // The conversion runs in two passes. The first call, with a null buffer, only measures the
    // UTF-16 length and the second fills the buffer. MB_ERR_INVALID_CHARS makes malformed input
    // return 0, which fails here instead of becoming replacement characters.
    const int wide = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(),
                                         static_cast<int>(in.size()), nullptr, 0);
    if (wide <= 0) return false;
    std::vector<WCHAR> w(static_cast<size_t>(wide));
    MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()),
                        w.data(), wide);
    BOOL usedDefault = FALSE;
    // Windows requires the used-default pointer to be null and the flags to be 0 when the target
    // is UTF-8. So the substitution check and WC_NO_BEST_FIT_CHARS apply only toward a code page
    // such as 932, and every UTF-16 character has a UTF-8 form anyway.
    BOOL* defaulted = to == CP_UTF8 ? nullptr : &usedDefault;
    const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int bytes =
        WideCharToMultiByte(to, flags, w.data(), wide, nullptr, 0, nullptr, defaulted);
    // usedDefault is already checked after the sizing pass, so a string with an unmappable
    // character fails before any output buffer is sized.
    if (bytes <= 0 || usedDefault) return false;
    out->resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(to, flags, w.data(), wide, &(*out)[0], bytes, nullptr, defaulted);
    return !usedDefault;
}

const char* explain(int32_t code) {
    switch (code) {
        case LNG2RET_ALREADYREG:
            return "the word is already registered";
        case LNG2RET_NOTFOUND:
            return "no such word";
        case LNG2RET_KIND:
            return "the class must be 1 to 16";
        case LNG2RET_WRITEFILE:
            return "the dictionary file cannot be written";
        case LNG2RET_LARGEDIC:
            return "the dictionary is full";
        case LNG2RET_OPENFILE:
            return "the dictionary cannot be opened";
        case LNG2RET_INVALUSERDIC:
            return "not a user dictionary file";
        case LNG2RET_WRITESTRLEN:
            return "the surface is empty or too long";
        case LNG2RET_READSTRLEN:
            return "the reading is too long";
        case LNG2RET_READSTRFORM:
            return "the surface does not end as its class requires";
        case LNG2RET_MISSMUCH:
            return "the reading does not end like the surface";
        default:
            return "the word was refused";
    }
}

// Prints the tool's own wording next to the library's text for the same code and returns 1, the
// exit status for a refused operation; 2 is kept for usage errors.
int fail(const char* what, int32_t code) {
    std::fprintf(stderr, "kvxuserdic: %s: %s (%s)\n", what, explain(code), LNG2_getErrorStrA(code));
    return 1;
}

bool parseClass(const char* text, uint16_t* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Accepts only a whole base-10 number in 0..16. For "7x", end stops at 'x'; an empty string
    // leaves end at text; "-1" and "17" fail the range. A 0 passes here so find can leave the
    // class open, and for add or remove it goes on to the library, whose LNG2RET_KIND is explained
    // as 1 to 16.
    if (end == text || *end != '\0' || value < 0 || value > 16) return false;
    *out = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    const bool list = command == "list", add = command == "add", remove = command == "remove",
               find = command == "find";
    // Counts the arguments after DICTIONARY. "add d.dic SURFACE READING 5" has argc 6, so 3. list
    // needs 0, add and remove exactly 3, and find 1 to 3; this count also guards every later argv
    // index.
    const int arguments = argc - 3;
    if (!(list && arguments == 0) && !((add || remove) && arguments == 3) &&
        !(find && arguments >= 1 && arguments <= 3)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string path, surface, reading;
    uint16_t wordClass = 0;
    // The library is called through its A functions, so the path and the word are converted to
    // code page 932 (Shift_JIS). An empty path argument converts successfully and is then refused
    // by the empty check.
    if (!convert(argv[2], CP_UTF8, 932, &path) || path.empty()) {
        std::fprintf(stderr, "kvxuserdic: the dictionary path has no Shift_JIS form\n");
        return 2;
    }
    if ((arguments >= 1 && !convert(argv[3], CP_UTF8, 932, &surface)) ||
        (arguments >= 2 && !convert(argv[4], CP_UTF8, 932, &reading))) {
        std::fprintf(stderr, "kvxuserdic: the word has characters without a Shift_JIS form\n");
        return 2;
    }
    if (arguments >= 3 && !parseClass(argv[5], &wordClass)) {
        std::fprintf(stderr, "kvxuserdic: the class must be a number from 0 to 16\n");
        return 2;
    }
    // Only a registration may create the file.
    if (!add && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "kvxuserdic: %s: no such file\n", argv[2]);
        return 1;
    }

    Lng2DictionarySet set{};
    set.userPath[0] = path.c_str();
    LNG2_HANDLE handle = nullptr;
    const int32_t created = LNG2_createA(&handle, &set, 1);
    if (created != 0)
        return fail(argv[2], created == LNG2RET_OPENFILE ? LNG2RET_INVALUSERDIC : created);

    const char* dictionary = reinterpret_cast<const char*>(1);  // slot 1: the file above
    // Empty strings become null pointers, which the usage presents as "any" in find. list arrives
    // here with no surface, no reading and class 0, and so runs the same search with nothing
    // fixed.
    Lng2WordRecord word{dictionary,
                        surface.empty() ? nullptr : surface.c_str(),
                        reading.empty() ? nullptr : reading.c_str(),
                        wordClass,
                        0,
                        0,
                        nullptr};
    int status = 0;
    if (add || remove) {
        const int32_t code =
            add ? LNG2_appendWordA(handle, &word) : LNG2_deleteWordA(handle, &word);
        // The code is kept in status rather than returned, so the handle is still destroyed below.
        if (code != 0) status = fail(argv[2], code);
    } else {
        const int32_t code = LNG2_searchWordA(handle, &word);
        if (code != 0) {
            status = fail(argv[2], code);
        } else {
            const auto* hits = static_cast<const Lng2SearchHit*>(word.hits);
            std::string s, r;
            // A hit without a UTF-8 form is reported by its 1-based number and skipped; the
            // remaining hits are still printed and the exit status becomes 1.
            for (uint32_t i = 0; i < word.hitCount; ++i) {
                if (!convert(hits[i].surface, 932, CP_UTF8, &s) ||
                    !convert(hits[i].reading, 932, CP_UTF8, &r)) {
                    std::fprintf(stderr, "kvxuserdic: word %u does not convert\n", i + 1);
                    status = 1;
                    continue;
                }
                std::printf("%s,%s,%u\n", s.c_str(), r.c_str(), hits[i].wordClass);
            }
            // The hit array is released only after the loop, once no hit's surface or reading is
            // read any more.
            LNG2_freeMem(word.hits);
        }
    }
    LNG2_destroy(handle);
    return status;
}
