// Cost of speaking a paragraph, whole and split by stage (reader, durations, pitch, unit
// selection, assembly, encoding), against the length of the audio it makes. The counter
// "x_real_time" is the time spent per second of audio (0.002 means 500 times faster than real
// time). The voice is the test voice of the wave dictionary builder, or the file named by the
// environment variable KVX_BENCH_VOICE.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kvxwave/api/unit_synthesis.h"
#include "kvxwave/kvxwave.h"
#include "kvxwave/prosody/pitch_tables.h"
#include "kvxwave/signal/output_encoder.h"
#include "platform/win32.h"
#include "tools/wavedic/test_voice.h"

namespace {

using namespace kvx::wave;

// A paragraph as the linguistic library writes it (accent marks, phrase spaces, pauses).
const char kParagraph[] =
    "キョ’ーワ　イ’イ　テ’ンキデス。ア’シタワ　ア’メガ　フ’ル　ソ’ーデスカラ、"
    "カ’サオ　モ’ッテ　イ’ッテ　クダサ’イ。エ’キノ　マ’エニワ　オ’ーキナ　"
    "ビ’ルガ　タ’クサン　ア’リマス。ワタシワ　マ’イアサ　シチ’ジニ　オ’キテ、"
    "コーヒ’ーオ　ノ’ンデカラ　カイシャエ　イ’キマス。シュ’ーマツワ　ト’モダチト　"
    "エ’イガオ　ミ’ニ　イ’ク　ヨテイデス。";

std::string sjis(const char* utf8) {
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::vector<WCHAR> w(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), wide);
    const int bytes = WideCharToMultiByte(932, 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(932, 0, w.data(), -1, &out[0], bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes) - 1);
    return out;
}

// The voice file, written once per run unless one is given.
class Voice {
  public:
    Voice() {
        if (const char* given = std::getenv("KVX_BENCH_VOICE")) {
            path_ = given;
            return;
        }
        path_ = "/tmp/kvx-bench-synthesis-" + std::to_string(getpid()) + ".wdic";
        std::string error;
        owned_ = kvx::tools::wavedic::writeWaveDictionary(kvx::tools::wavedic::makeTestVoice({}),
                                                          path_, &error);
    }
    ~Voice() {
        if (owned_) std::remove(path_.c_str());
    }
    const char* path() const { return path_.c_str(); }

  private:
    std::string path_;
    bool owned_ = false;
};

Voice& voice() {
    static Voice v;
    return v;
}

// Every stage's input and output for each unit of the paragraph, computed once.
struct Prepared {
    wavedic::WaveDictionary dictionary;
    std::vector<prosody::ReadingUnit> units;
    std::vector<size_t> first;
    std::vector<prosody::ElementList> elements;
    std::vector<prosody::TimingList> timing;
    std::vector<std::vector<uint16_t>> frequency;
    std::vector<std::vector<uint8_t>> streams;
    std::vector<std::vector<int16_t>> samples;
    double audioSeconds = 0;
    prosody::PitchSettings pitch;

    Prepared() {
        if (!dictionary.open(voice().path())) return;
        const std::string text = sjis(kParagraph);
        const auto* p = reinterpret_cast<const uint8_t*>(text.data());
        prosody::ReadingUnit unit;
        for (size_t at = 0;
             at < text.size() &&
             prosody::readUnit(p + at, text.size() - at, prosody::CutMode::kSynthesis, &unit);
             at += unit.bytes) {
            std::vector<prosody::UnitCommand> commands;
            first.push_back(prosody::readUnitCommands(unit.symbols, &commands));
            units.push_back(unit);
        }
        const uint32_t rate = dictionary.sampleRate();
        pitch.baseFrequency = dictionary.pitchLevelFrequency(3);
        signal::UnitSelector selector;
        signal::Assembler assembler;
        for (size_t u = 0; u < units.size(); ++u) {
            elements.emplace_back();
            prosody::parseElements(units[u].symbols, first[u], &elements.back());
            prosody::revoice(&elements.back().elements);
            timing.emplace_back();
            prosody::buildTimingList(elements.back().elements, 7.0, &timing.back());
            prosody::PitchTrack track;
            prosody::buildPitchTrack(timing.back(), pitch, &track);
            frequency.emplace_back();
            for (uint8_t k : track.index) {
                frequency.back().push_back(
                    static_cast<uint16_t>(prosody::pitch::indexFrequency(k, rate)));
            }
            streams.emplace_back();
            selector.select(timing.back(), frequency.back(), rate, dictionary.layout(),
                            &streams.back());
            samples.emplace_back();
            assembler.assemble(streams.back(), {}, &dictionary, &samples.back());
            audioSeconds += double(samples.back().size()) / rate;
        }
    }
};

Prepared& prepared() {
    static Prepared p;
    return p;
}

void reportRealTime(benchmark::State& state, double audioSeconds) {
    state.counters["x_real_time"] = benchmark::Counter(
        audioSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["audio_s"] = audioSeconds;
}

void BM_Reader(benchmark::State& state) {
    Prepared& p = prepared();
    const std::string text = sjis(kParagraph);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    prosody::ReadingUnit unit;
    prosody::ElementList elements;
    std::vector<prosody::UnitCommand> commands;
    for (auto _ : state) {
        for (size_t at = 0;
             at < text.size() &&
             prosody::readUnit(bytes + at, text.size() - at, prosody::CutMode::kSynthesis, &unit);
             at += unit.bytes) {
            const size_t first = prosody::readUnitCommands(unit.symbols, &commands);
            prosody::parseElements(unit.symbols, first, &elements);
            prosody::revoice(&elements.elements);
            benchmark::DoNotOptimize(elements.elements.data());
        }
    }
    reportRealTime(state, p.audioSeconds);
}

void BM_Durations(benchmark::State& state) {
    Prepared& p = prepared();
    prosody::TimingList timing;
    for (auto _ : state) {
        for (const auto& e : p.elements) {
            prosody::buildTimingList(e.elements, 7.0, &timing);
            benchmark::DoNotOptimize(timing.entries.data());
        }
    }
    reportRealTime(state, p.audioSeconds);
}

void BM_Pitch(benchmark::State& state) {
    Prepared& p = prepared();
    prosody::PitchTrack track;
    for (auto _ : state) {
        for (const auto& t : p.timing) {
            prosody::buildPitchTrack(t, p.pitch, &track);
            benchmark::DoNotOptimize(track.index.data());
        }
    }
    reportRealTime(state, p.audioSeconds);
}

void BM_Selection(benchmark::State& state) {
    Prepared& p = prepared();
    signal::UnitSelector selector;
    std::vector<uint8_t> stream;
    for (auto _ : state) {
        for (size_t u = 0; u < p.timing.size(); ++u) {
            selector.select(p.timing[u], p.frequency[u], p.dictionary.sampleRate(),
                            p.dictionary.layout(), &stream);
            benchmark::DoNotOptimize(stream.data());
        }
    }
    reportRealTime(state, p.audioSeconds);
}

void BM_Assembly(benchmark::State& state) {
    Prepared& p = prepared();
    signal::Assembler assembler;
    std::vector<int16_t> samples;
    for (auto _ : state) {
        for (const auto& s : p.streams) {
            assembler.assemble(s, {}, &p.dictionary, &samples);
            benchmark::DoNotOptimize(samples.data());
        }
    }
    reportRealTime(state, p.audioSeconds);
}

void BM_Encoding(benchmark::State& state) {
    Prepared& p = prepared();
    signal::OutputEncoder encoder;
    signal::FlushOptions options;
    options.format = static_cast<signal::OutputFormat>(state.range(0) + 1);
    options.sampleRate = p.dictionary.sampleRate();
    std::vector<int16_t> work;
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        for (const auto& s : p.samples) {
            work = s;
            bytes.clear();
            encoder.startUnit();
            encoder.flush(&work, options, &bytes);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    reportRealTime(state, p.audioSeconds);
}

// The whole path through the exports, 16 kHz 16-bit PCM into 64 KiB buffers.
void BM_Generate(benchmark::State& state) {
    Prepared& p = prepared();
    SYT2_HANDLE handle = nullptr;
    if (SYT2_createA(&handle, voice().path()) != 0) {
        state.SkipWithError("voice not usable");
        return;
    }
    const std::string text = sjis(kParagraph);
    std::vector<uint8_t> buffer(65536);
    int64_t bytes = 0;
    for (auto _ : state) {
        SYT2_prepareA(handle, text.c_str(), 0, 0, nullptr);
        int32_t status = SYTRET_CONTINUE;
        while (status == SYTRET_CONTINUE) {
            uint32_t written = 0;
            status = SYT2_generate(handle, buffer.data(), static_cast<uint32_t>(buffer.size()),
                                   &written, nullptr);
            bytes += written;
        }
        SYT2_stop(handle);
        if (status != 0) {
            state.SkipWithError(SYT2_getErrorStrA(status));
            break;
        }
    }
    SYT2_destroy(handle);
    state.SetBytesProcessed(bytes);
    reportRealTime(state, p.audioSeconds);
}

BENCHMARK(BM_Reader)->Name("stage/reader");
BENCHMARK(BM_Durations)->Name("stage/durations");
BENCHMARK(BM_Pitch)->Name("stage/pitch");
BENCHMARK(BM_Selection)->Name("stage/selection");
BENCHMARK(BM_Assembly)->Name("stage/assembly");
BENCHMARK(BM_Encoding)->Name("stage/encoding")->ArgName("format")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Generate)->Name("SYT2_generate/paragraph");

}  // namespace

BENCHMARK_MAIN();
