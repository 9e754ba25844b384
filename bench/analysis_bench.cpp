// Throughput of LNG2_analyzeA in mode 3 (the whole text in one call) over texts of growing
// size, so that costs growing faster than the text show up as falling bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "kvxlang/kvxlang.h"

namespace {

// Shift_JIS: "あいうえお、かきくけこ。1,000円です." and a half-width kana word.
const char kSentence[] =
    "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x41\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1"
    "\x81\x42"
    "1,000\x89\x7E\x82\xC5\x82\xB7."
    "\xB6\xC0\xB6\xC5\x81\x42";

std::string textOf(size_t bytes) {
    std::string text;
    while (text.size() + sizeof kSentence - 1 <= bytes) text += kSentence;
    text.append(bytes - text.size(), 'a');
    return text;
}

// A handle over the small dictionary that the build compiles from tests/fixtures.
class AnalysisHandle {
  public:
    AnalysisHandle() {
        Lng2DictionarySet set{};
        set.systemPath = path_.c_str();
        status_ = LNG2_createA(&handle_, &set, 0);
    }
    ~AnalysisHandle() {
        if (handle_ != nullptr) LNG2_destroy(handle_);
    }
    AnalysisHandle(const AnalysisHandle&) = delete;
    AnalysisHandle& operator=(const AnalysisHandle&) = delete;
    LNG2_HANDLE get() const { return handle_; }
    int32_t status() const { return status_; }

  private:
    std::string path_ = KVX_TEST_DICTIONARY_DIR "/system_basic.dic";
    LNG2_HANDLE handle_ = nullptr;
    int32_t status_ = 0;
};

void BM_AnalyzeMode3(benchmark::State& state) {
    const std::string text = textOf(static_cast<size_t>(state.range(0)));
    AnalysisHandle handle;
    if (handle.status() != 0) {
        state.SkipWithError("LNG2_createA failed");
        return;
    }
    for (auto _ : state) {
        Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
        const int32_t code = LNG2_analyzeA(handle.get(), &record, nullptr, 0);
        if (code != 0 || *record.text != '\0') {
            state.SkipWithError("LNG2_analyzeA did not consume the text");
            break;
        }
        if (record.result != nullptr) LNG2_freeMem(record.result);
        benchmark::DoNotOptimize(record.resultLength);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AnalyzeMode3)->Name("LNG2_analyzeA/mode3")->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
