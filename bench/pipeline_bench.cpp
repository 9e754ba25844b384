// Latency and cost of the speech pipeline through the public exports: the time from queueing
// an item to the first filled buffer (4 KB buffers lent beforehand), for a 40-character
// sentence alone and at the end of a 20 KB paragraph, and the engine's processor time per
// second of audio. Items are phonetic strings of fixed sounds, which need no dictionaries.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "kvxapi/kvxapi.h"
#include "platform/win32.h"
#include "tools/wavedic/synthetic_voice.h"
#include "tools/wavedic/wavedic_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kBufferSize = 4096;
constexpr size_t kBufferCount = 8;
constexpr uint32_t kRate = 16000;

// Full-width Shift_JIS of an ASCII fixed-sound string ("#49," and so on).
std::string fullWidth(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        switch (c) {
            case '#':
                out += "\x81\x94";
                break;
            case ',':
                out += "\x81\x43";
                break;
            case '.':
                out += "\x81\x44";
                break;
            default:  // digits
                out += '\x82';
                out += static_cast<char>(0x4F + (c - '0'));
                break;
        }
    }
    return out;
}

// Forty characters: ten fixed sounds.
const std::string& sentence() {
    static const std::string text = fullWidth("#49,#01,#64,#50,#02,#51,#03,#52,#04,#53.");
    return text;
}

// The sentence after 20 KB of other sentences.
const std::string& longParagraph() {
    static const std::string text = [] {
        std::string filler = fullWidth("#49,");
        std::string out;
        while (out.size() < 20 * 1024) out += filler;
        return out + sentence();
    }();
    return text;
}

// What the engine tells the benchmark.
struct Listener {
    std::mutex lock;
    std::condition_variable changed;
    bool relend = false;
    bool firstSeen = false;
    Clock::time_point first;
    uint64_t audioBytes = 0;
    int textDone = 0;
    int resetDone = 0;
};

Listener gListener;

int32_t KVX_CALLBACK_CC listen(KVX_HANDLE engine, uint32_t code, int32_t, uintptr_t param1,
                               uintptr_t) {
    Clock::time_point now = Clock::now();
    bool relend = false;
    auto* buffer = reinterpret_cast<KVX_WAVEBUFFER*>(param1);
    {
        std::lock_guard<std::mutex> guard(gListener.lock);
        if (code == KVXNOTIFY_WAVEBUFFER) {
            if (!gListener.firstSeen && buffer->error == 0) {
                gListener.firstSeen = true;
                gListener.first = now;
            }
            gListener.audioBytes += buffer->written;
            relend = gListener.relend && buffer->error == 0;
        } else if (code == KVXNOTIFY_TEXTDONE) {
            ++gListener.textDone;
        } else if (code == KVXNOTIFY_RESETDONE) {
            ++gListener.resetDone;
        }
    }
    gListener.changed.notify_all();
    if (relend) KVX_addWaveBuffer(engine, buffer);
    return 0;
}

template <class Predicate>
bool waitFor(Predicate done) {
    std::unique_lock<std::mutex> guard(gListener.lock);
    return gListener.changed.wait_for(guard, std::chrono::seconds(30), done);
}

// An engine speaking into callbacks, over a small synthetic voice, with its buffers.
class Speaker {
  public:
    Speaker() : storage_(kBufferCount, std::vector<uint8_t>(kBufferSize)), buffers_(kBufferCount) {
        path_ = "/tmp/kvx-pipeline-bench-" + std::to_string(getpid()) + ".wdic";
        kvx::tools::wavedic::SyntheticVoiceOptions options;
        options.sampleRate = kRate;
        std::string error;
        if (!kvx::tools::wavedic::writeWaveDictionary(
                kvx::tools::wavedic::makeSyntheticVoice(options), path_, &error)) {
            return;
        }
        KVX_CREATEPARAMA param = {};
        param.components = KVXCOMP_WAVEFORM;
        param.waveDictionary = path_.c_str();
        param.notifyMode = KVXMODE_CALLBACK;
        param.notifyTarget.callback = &listen;
        if (KVX_createA(&handle_, &param) != 0) handle_ = nullptr;
        for (size_t i = 0; i < kBufferCount; ++i) {
            buffers_[i] = {};
            buffers_[i].data = storage_[i].data();
            buffers_[i].size = kBufferSize;
        }
    }
    ~Speaker() {
        if (handle_ != nullptr) KVX_delete(handle_);
        std::remove(path_.c_str());
    }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    KVX_HANDLE handle() const { return handle_; }
    bool lendAll() {
        for (KVX_WAVEBUFFER& buffer : buffers_) {
            if (KVX_addWaveBuffer(handle_, &buffer) != 0) return false;
        }
        return true;
    }
    uint32_t queue(const std::string& phonetic) {
        KVX_TEXTBUFFERA record = {const_cast<char*>(phonetic.data()),
                                  static_cast<uint32_t>(phonetic.size()),
                                  KVXATTR_HEAD | KVXATTR_TAIL, KVXSRC_MEMORY | KVXKIND_PHONETIC};
        return KVX_addHamekomiBuffer(handle_, 1, 0, &record);
    }

  private:
    std::string path_;
    KVX_HANDLE handle_ = nullptr;
    std::vector<std::vector<uint8_t>> storage_;
    std::vector<KVX_WAVEBUFFER> buffers_;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// Time from queueing to the first filled buffer; the rest of the item is then abandoned by a
// reset, so every iteration starts from an idle worker with all buffers lent.
void BM_FirstBuffer(benchmark::State& state) {
    const std::string& item = state.range(0) == 0 ? sentence() : longParagraph();
    Speaker speaker;
    if (speaker.handle() == nullptr || !speaker.lendAll()) {
        state.SkipWithError("engine not created");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        int resets = 0;
        {
            std::lock_guard<std::mutex> guard(gListener.lock);
            gListener.firstSeen = false;
            gListener.relend = false;
            resets = gListener.resetDone;
        }
        Clock::time_point start = Clock::now();
        if (speaker.queue(item) != 0 || !waitFor([] { return gListener.firstSeen; })) {
            state.SkipWithError("no buffer came back");
            break;
        }
        double seconds;
        {
            std::lock_guard<std::mutex> guard(gListener.lock);
            seconds = std::chrono::duration<double>(gListener.first - start).count();
        }
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e6);
        if (KVX_reset(speaker.handle()) != 0 ||
            !waitFor([&] { return gListener.resetDone > resets; }) || !speaker.lendAll()) {
            state.SkipWithError("reset failed");
            break;
        }
    }
    state.counters["p50_us"] = percentile(latencies, 0.5);
    state.counters["p95_us"] = percentile(latencies, 0.95);
    state.counters["max_us"] =
        latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    state.SetLabel(state.range(0) == 0 ? "40-character sentence" : "same sentence after 20 KB");
}
BENCHMARK(BM_FirstBuffer)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200);

// Processor time of the whole process (the engine's worker does nearly all of it) per
// second of audio, speaking the sentence to its end with buffers lent again at once.
void BM_CpuPerAudioSecond(benchmark::State& state) {
    Speaker speaker;
    if (speaker.handle() == nullptr || !speaker.lendAll()) {
        state.SkipWithError("engine not created");
        return;
    }
    {
        std::lock_guard<std::mutex> guard(gListener.lock);
        gListener.relend = true;
        gListener.audioBytes = 0;
    }
    std::clock_t cpuStart = std::clock();
    uint64_t audioBytes = 0;
    for (auto _ : state) {
        int done = 0;
        {
            std::lock_guard<std::mutex> guard(gListener.lock);
            done = gListener.textDone;
        }
        if (speaker.queue(sentence()) != 0 || !waitFor([&] { return gListener.textDone > done; })) {
            state.SkipWithError("item not spoken");
            break;
        }
    }
    double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    {
        std::lock_guard<std::mutex> guard(gListener.lock);
        audioBytes = gListener.audioBytes;
        gListener.relend = false;
    }
    double audioSeconds = static_cast<double>(audioBytes) / (2.0 * kRate);
    state.counters["audio_s"] = audioSeconds;
    state.counters["cpu_s_per_audio_s"] = audioSeconds > 0 ? cpu / audioSeconds : 0;
}
BENCHMARK(BM_CpuPerAudioSecond)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
