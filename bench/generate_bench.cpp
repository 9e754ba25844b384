// Throughput of SYT2_generate for a fixed-sound string, in each output format, with a tiny
// synthetic voice written by the wave dictionary builder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kvxwave/kvxwave.h"
#include "tools/wavedic/synthetic_voice.h"
#include "tools/wavedic/wavedic_writer.h"

namespace {

// Fixed sounds: a 440 Hz tone and two DTMF digits.
const char kText[] = "#01#49#63";

class VoiceHandle {
  public:
    VoiceHandle() {
        path_ = "/tmp/kvx-bench-" + std::to_string(getpid()) + ".wdic";
        std::string error;
        const auto voice = kvx::tools::wavedic::makeSyntheticVoice({});
        if (!kvx::tools::wavedic::writeWaveDictionary(voice, path_, &error)) {
            status_ = -1;
            return;
        }
        status_ = SYT2_createA(&handle_, path_.c_str());
    }
    ~VoiceHandle() {
        if (handle_ != nullptr) SYT2_destroy(handle_);
        std::remove(path_.c_str());
    }
    VoiceHandle(const VoiceHandle&) = delete;
    VoiceHandle& operator=(const VoiceHandle&) = delete;
    SYT2_HANDLE get() const { return handle_; }
    int32_t status() const { return status_; }

  private:
    std::string path_;
    SYT2_HANDLE handle_ = nullptr;
    int32_t status_ = 0;
};

void BM_Generate(benchmark::State& state) {
    VoiceHandle handle;
    if (handle.status() != 0 || SYT2_setProperty(handle.get(), SYT2PROP_OUTPUTFORMAT,
                                                 static_cast<int32_t>(state.range(0))) != 0) {
        state.SkipWithError("voice not usable");
        return;
    }
    std::vector<uint8_t> buffer(4096);
    int64_t bytes = 0;
    for (auto _ : state) {
        const int32_t prepared = SYT2_prepareA(handle.get(), kText, 0, 0, nullptr);
        if (prepared != 0) {
            state.SkipWithError(SYT2_getErrorStrA(prepared));
            break;
        }
        int32_t status = SYTRET_CONTINUE;
        while (status == SYTRET_CONTINUE) {
            uint32_t written = 0;
            status = SYT2_generate(handle.get(), buffer.data(),
                                   static_cast<uint32_t>(buffer.size()), &written, nullptr);
            bytes += written;
            benchmark::DoNotOptimize(buffer.data());
        }
        SYT2_stop(handle.get());  // the handle takes the next text only after a stop
        if (status != 0) {
            state.SkipWithError(SYT2_getErrorStrA(status));
            break;
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Generate)
    ->Name("SYT2_generate")
    ->ArgName("format")
    ->Arg(SYT2FORMAT_PCM16)
    ->Arg(SYT2FORMAT_MULAW)
    ->Arg(SYT2FORMAT_IMAADPCM);

}  // namespace

BENCHMARK_MAIN();
