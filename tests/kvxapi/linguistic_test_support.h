// Engines with a linguistic component for the conversion and reading-mode tests: over the
// real linguistic library, or over a scripted stand-in whose analysis result, consumption,
// divided text and properties a test chooses.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kvxapi/engine/component_libraries.h"
#include "kvxapi/engine/engine_factory.h"
#include "kvxapi/kvxapi.h"
#include "platform/win32.h"
#include "tests/kvxapi/test_dictionaries.h"

namespace kvx::api::testing {

// A file with the given bytes for as long as the object lives.
class ScratchFile {
  public:
    explicit ScratchFile(const std::string& bytes = "", const char* suffix = "") {
        std::string name = std::string("/tmp/kvxling_XXXXXX") + suffix;
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back('\0');
        int fd = mkstemps(buffer.data(), static_cast<int>(std::strlen(suffix)));
        if (fd >= 0) {
            size_t done = 0;
            while (done < bytes.size()) {
                ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (written <= 0) break;
                done += static_cast<size_t>(written);
            }
            ::close(fd);
        }
        path_ = buffer.data();
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const char* path() const { return path_.c_str(); }

  private:
    std::string path_;
};

// What the scripted library does on its next analyses.
struct ScriptedLinguistic {
    int32_t properties[6] = {0, 1, 0, 1, 1, 2};
    int32_t analyzeResult = 0;
    size_t consume = SIZE_MAX;       // bytes of text each analysis takes (at most all)
    const char* phonetic = nullptr;  // result string, or none
    std::vector<std::pair<std::string, uint32_t>> pieces;  // divided text handed out
    // What the last analysis was given.
    std::string lastText;
    uint16_t lastMode = 0;
    int32_t lastDivisionMode = -1;
    bool lastWantedDivision = false;
};

inline ScriptedLinguistic& scripted() {
    static ScriptedLinguistic state;
    return state;
}

inline char* heapCopy(const std::string& text) {
    auto* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

inline int32_t scriptedCreate(LNG2_HANDLE* handle, Lng2DictionarySet*, int32_t) {
    static int token;
    *handle = reinterpret_cast<LNG2_HANDLE>(&token);
    return 0;
}
inline int32_t scriptedDestroy(LNG2_HANDLE) {
    return 0;
}
inline int32_t scriptedReset(LNG2_HANDLE) {
    return 0;
}
inline int32_t scriptedAnalyze(LNG2_HANDLE, Lng2AnalyzeRecord* record, Lng2DivText** divided,
                               int32_t divisionMode) {
    ScriptedLinguistic& s = scripted();
    s.lastText = record->text;
    s.lastMode = record->mode;
    s.lastDivisionMode = divisionMode;
    s.lastWantedDivision = divided != nullptr;
    size_t length = std::strlen(record->text);
    record->text += s.consume < length ? s.consume : length;
    if (s.phonetic != nullptr) {
        record->result = heapCopy(s.phonetic);
        record->resultLength = static_cast<uint32_t>(std::strlen(s.phonetic));
    }
    // Like the real library, the divided text comes out also when the analysis failed.
    if (divided != nullptr) {
        Lng2DivText** tail = divided;
        for (const auto& piece : s.pieces) {
            auto* node = static_cast<Lng2DivText*>(
                HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Lng2DivText)));
            node->text = heapCopy(piece.first);
            node->kind = piece.second;
            *tail = node;
            tail = &node->next;
        }
    }
    if (s.analyzeResult != 0 && record->result != nullptr) {
        LNG2_freeMem(record->result);
        record->result = nullptr;
    }
    return s.analyzeResult;
}
inline int32_t scriptedGetProperty(LNG2_HANDLE, int32_t id, int32_t* value) {
    if (id < 1 || id > 5) return LNG2RET_INVALPARAM;
    *value = scripted().properties[id];
    return 0;
}
inline int32_t scriptedSetProperty(LNG2_HANDLE, int32_t id, int32_t value) {
    if (id < 1 || id > 5) return LNG2RET_INVALPARAM;
    scripted().properties[id] = value;
    return 0;
}

// Paths containing "missing" do not open; the others take the next slots.
inline int32_t scriptedChangeUserDic(LNG2_HANDLE, Lng2DictionarySet* set) {
    set->failed = 0;
    for (int i = 0; i < LNG2_USERDIC_MAX; ++i) {
        const char* path = set->userPath[i];
        if (path != nullptr && std::strstr(path, "missing") != nullptr) {
            set->failed = static_cast<uint16_t>(set->failed | (1u << (i + 1)));
        }
    }
    return 0;
}
// Two hits: a plain one, and one whose fields fill their records without a terminator and
// whose class is outside the known ones.
inline int32_t scriptedSearch(LNG2_HANDLE, Lng2WordRecord* word) {
    auto* hits = static_cast<Lng2SearchHit*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 2 * sizeof(Lng2SearchHit)));
    std::strcpy(hits[0].surface, "\x8c\xea");  // 語
    std::strcpy(hits[0].reading, "\x83\x53");  // ゴ
    hits[0].wordClass = 3;
    std::memset(hits[1].surface, 'S', sizeof hits[1].surface);
    std::memset(hits[1].reading, 'R', sizeof hits[1].reading);
    hits[1].wordClass = 40;
    word->hits = hits;
    word->hitCount = 2;
    return 0;
}
inline int32_t scriptedWordResult(LNG2_HANDLE, Lng2WordRecord* word) {
    return word->wordClass == 0 ? LNG2RET_KIND : 0;
}

inline const ComponentLibraries& scriptedLibraries() {
    static const LinguisticLibrary linguistic = [] {
        LinguisticLibrary l = {&scriptedCreate, &scriptedDestroy, &scriptedReset};
        l.analyze = &scriptedAnalyze;
        l.getProperty = &scriptedGetProperty;
        l.setProperty = &scriptedSetProperty;
        l.freeMem = &LNG2_freeMem;
        l.freeDivText = &LNG2_freeDivTextA;
        l.changeUserDic = &scriptedChangeUserDic;
        l.appendWord = &scriptedWordResult;
        l.deleteWord = &scriptedWordResult;
        l.searchWord = &scriptedSearch;
        l.appendLexiconWord = &scriptedWordResult;
        l.searchLexiconWord = &scriptedSearch;
        return l;
    }();
    static const ComponentLibraries libraries = {&linguistic, nullptr};
    return libraries;
}

// An engine with only the linguistic component, in mode 0, deleted with the object.
class LinguisticEngine {
  public:
    // Over the scripted library (reset to its defaults) or the real one.
    explicit LinguisticEngine(bool real = false) {
        scripted() = ScriptedLinguistic();
        KVX_CREATEPARAMA param = {};
        param.components = KVXCOMP_LINGUISTIC;
        param.systemDictionary = basicSystemDictionary();
        created_ = real ? KVX_createA(&handle_, &param)
                        : createEngine(&handle_, &param, scriptedLibraries());
    }
    ~LinguisticEngine() {
        if (handle_ != nullptr) KVX_delete(handle_);
    }
    LinguisticEngine(const LinguisticEngine&) = delete;
    LinguisticEngine& operator=(const LinguisticEngine&) = delete;

    uint32_t created() const { return created_; }
    KVX_HANDLE handle() const { return handle_; }

  private:
    KVX_HANDLE handle_ = nullptr;
    uint32_t created_ = 0;
};

// Output records own process-heap data.
inline void freeOutput(KVX_TEXTBUFFERA& output) {
    if (output.data != nullptr) HeapFree(GetProcessHeap(), 0, output.data);
    output.data = nullptr;
}
inline void freeOutput(KVX_TEXTBUFFERW& output) {
    if (output.data != nullptr) HeapFree(GetProcessHeap(), 0, output.data);
    output.data = nullptr;
}

inline KVX_TEXTBUFFERA textRecord(const std::string& text, uint32_t attributes,
                                  uint32_t kind = KVXSRC_MEMORY | KVXKIND_TEXT) {
    return KVX_TEXTBUFFERA{const_cast<char*>(text.data()), static_cast<uint32_t>(text.size()),
                           attributes, kind};
}

// Shift_JIS bytes as UTF-16.
inline std::u16string toWide(const std::string& sjis) {
    if (sjis.empty()) return std::u16string();
    int chars = MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(chars), u'\0');
    MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()),
                        reinterpret_cast<WCHAR*>(&wide[0]), chars);
    return wide;
}

}  // namespace kvx::api::testing
