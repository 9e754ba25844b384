// The cost of user dictionaries: analysis of one text with a user dictionary of growing size
// (the entries are grouped by first character once per unit), and one registration, which rewrites the
// file whole and flushes it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kvxlang/kvxlang.h"

namespace {

// The n-th full-width katakana (n < 85), as Shift_JIS.
std::string katakana(int n) {
    const int trail = 0x40 + n + (n >= 0x3F ? 1 : 0);  // 0x7F is no trail byte
    return {static_cast<char>(0x83), static_cast<char>(trail)};
}

// A dictionary file of `words` nouns of five characters, none of which occurs in the text.
std::string dictionaryOf(int words) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("kvx_bench_user_" + std::to_string(getpid()) + "_" + std::to_string(words) + ".dic"))
            .string();
    std::ofstream out(path, std::ios::binary);
    out << "[LinguisticDictionary]\r\n";
    for (int i = 0; i < words; ++i) {
        // "語" + three katakana + "語", read "ゴ".
        out << "\x8C\xEA" << katakana(i / 6400 % 80) << katakana(i / 80 % 80) << katakana(i % 80)
            << "\x8C\xEA,\x83\x53,1\r\n";
    }
    return path;
}

// "あいうえお、かきくけこ。" ten times.
std::string text() {
    std::string t;
    for (int i = 0; i < 10; ++i) {
        t += "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x41\x82\xA9\x82\xAB\x82\xAD\x82\xAF"
             "\x82\xB1\x81\x42";
    }
    return t;
}

class Handle {
  public:
    explicit Handle(const std::string& user) {
        Lng2DictionarySet set{};
        set.systemPath = KVX_TEST_DICTIONARY_DIR "/system_basic.dic";
        set.userPath[0] = user.c_str();
        status_ = LNG2_createA(&handle_, &set, 1);
        if (status_ == 0 && set.failed != 0) status_ = LNG2RET_OPENFILE;
    }
    ~Handle() {
        if (handle_ != nullptr) LNG2_destroy(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    LNG2_HANDLE get() const { return handle_; }
    int32_t status() const { return status_; }

  private:
    LNG2_HANDLE handle_ = nullptr;
    int32_t status_ = 0;
};

void BM_AnalyzeWithUserWords(benchmark::State& state) {
    const std::string path = dictionaryOf(static_cast<int>(state.range(0)));
    const std::string input = text();
    {
        Handle handle(path);
        if (handle.status() != 0) {
            state.SkipWithError("LNG2_createA failed");
        } else {
            for (auto _ : state) {
                Lng2AnalyzeRecord record{input.c_str(), nullptr, 3, 0, 0};
                if (LNG2_analyzeA(handle.get(), &record, nullptr, 0) != 0) {
                    state.SkipWithError("LNG2_analyzeA failed");
                    break;
                }
                LNG2_freeMem(record.result);
            }
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                    static_cast<int64_t>(input.size()));
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_AnalyzeWithUserWords)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RegisterAndDeleteWord(benchmark::State& state) {
    const std::string path = dictionaryOf(static_cast<int>(state.range(0)));
    {
        Handle handle(path);
        const char surface[] = "\x93\x8C\x8B\x9E";  // 東京
        const char reading[] = "\x83\x67\x81\x5B\x83\x4C\x83\x87\x81\x5B";
        Lng2WordRecord word{reinterpret_cast<const char*>(1), surface, reading, 1, 0, 0, nullptr};
        if (handle.status() != 0) state.SkipWithError("LNG2_createA failed");
        for (auto _ : state) {
            if (LNG2_appendWordA(handle.get(), &word) != 0 ||
                LNG2_deleteWordA(handle.get(), &word) != 0) {
                state.SkipWithError("the word calls failed");
                break;
            }
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_RegisterAndDeleteWord)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
