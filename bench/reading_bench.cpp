// Front-end speed over whole sentences: text to phonetic symbol string through LNG2_analyzeA,
// one sentence per call, over the ROHAN corpus. Characters per second are reported as items.
//
// The dictionary comes from --dict=PATH, else the KVX_BENCH_DICT environment variable, else the
// default dictionary that ./run.sh builds; without one (or without the corpus) the benchmark
// says so and runs nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kvxlang/kvxlang.h"
#include "platform/win32.h"

namespace {

std::string gDictionary;
std::vector<std::string> gSentences;  // Shift_JIS
size_t gCharacters = 0;

std::string toSjis(const std::string& utf8) {
    const int wide =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (wide <= 0) return {};
    std::u16string w(static_cast<size_t>(wide), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        reinterpret_cast<LPWSTR>(&w[0]), wide);
    const int n = WideCharToMultiByte(932, 0, reinterpret_cast<LPCWSTR>(w.data()), wide, nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        WideCharToMultiByte(932, 0, reinterpret_cast<LPCWSTR>(w.data()), wide, &out[0], n, nullptr,
                            nullptr);
    }
    return out;
}

// A corpus line is "ID:text with (ruby),READING"; the text without its ruby is kept.
bool loadCorpus(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        const size_t comma = line.rfind(',');
        if (colon == std::string::npos || comma == std::string::npos || comma <= colon) continue;
        std::string text;
        int depth = 0;
        for (char c : line.substr(colon + 1, comma - colon - 1)) {
            if (c == '(') ++depth;
            if (depth == 0) text.push_back(c);
            if (c == ')' && depth > 0) --depth;
        }
        const std::string sjis = toSjis(text);
        if (sjis.empty()) continue;
        size_t characters = 0;
        for (size_t i = 0; i < sjis.size(); ++characters) {
            const auto b = static_cast<unsigned char>(sjis[i]);
            i += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
        }
        gCharacters += characters;
        gSentences.push_back(sjis);
    }
    return !gSentences.empty();
}

// One handle for all runs, as an engine keeps it: the dictionary's lookup state is warm after
// the first pass over the corpus.
LNG2_HANDLE gHandle = nullptr;

void BM_TextToPhoneticString(benchmark::State& state) {
    LNG2_HANDLE handle = gHandle;
    for (auto _ : state) {
        for (const std::string& s : gSentences) {
            Lng2AnalyzeRecord record{s.c_str(), nullptr, 3, 0, 0};
            if (LNG2_analyzeA(handle, &record, nullptr, 0) != 0) {
                state.SkipWithError("LNG2_analyzeA failed");
                break;
            }
            benchmark::DoNotOptimize(record.resultLength);
            LNG2_freeMem(record.result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(gCharacters));
    state.counters["sentences"] = static_cast<double>(gSentences.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dict=", 7) == 0) {
            gDictionary = argv[i] + 7;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (gDictionary.empty() && std::getenv("KVX_BENCH_DICT") != nullptr) {
        gDictionary = std::getenv("KVX_BENCH_DICT");
    }
    if (gDictionary.empty()) gDictionary = KVX_SOURCE_DIR "/build/data/system.dic";
    const std::string corpus =
        KVX_SOURCE_DIR "/../shared/eval/rohan4600/Rohan4600_transcript_utf8.txt";
    if (!std::ifstream(gDictionary, std::ios::binary)) {
        std::printf("bench_reading: no dictionary at %s; give --dict=PATH or KVX_BENCH_DICT\n",
                    gDictionary.c_str());
        return 0;
    }
    if (!loadCorpus(corpus)) {
        std::printf("bench_reading: no sentences in %s\n", corpus.c_str());
        return 0;
    }
    Lng2DictionarySet set{};
    set.systemPath = gDictionary.c_str();
    if (LNG2_createA(&gHandle, &set, 0) != 0 || (set.failed & 1u)) {
        std::printf("bench_reading: the system dictionary %s does not open\n", gDictionary.c_str());
        return 1;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RegisterBenchmark("LNG2_analyzeA/rohan4600", BM_TextToPhoneticString)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LNG2_destroy(gHandle);
    return 0;
}
