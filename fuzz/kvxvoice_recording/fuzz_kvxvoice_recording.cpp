// Feeds arbitrary bytes to the voice builder's readers of outside files: the first byte picks
// the reader (WAV, labels, F0 track, script), the rest is the file. A file that reads must
// then build into a voice without reading outside its samples.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvxvoice/recording.h"
#include "tools/kvxvoice/recording_script.h"
#include "tools/kvxvoice/voice_builder.h"

using namespace kvx::tools::voice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t which = data[0] % 4;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    const std::string text(reinterpret_cast<const char*>(body), length);
    std::string error;
    switch (which) {
        case 0: {
            uint32_t rate = 0;
            std::vector<int16_t> samples;
            parseWav(body, length, &rate, &samples, &error);
            break;
        }
        case 1: {
            // Labels over one second of a steady tone, with and without an F0 track.
            Recording r;
            r.id = "fuzz";
            r.sampleRate = 16000;
            r.samples.resize(16000);
            for (size_t i = 0; i < r.samples.size(); ++i) {
                r.samples[i] = static_cast<int16_t>((i % 80) < 8 ? 8000 : -500);
            }
            if (!parseLabels(text, &r.phones, &error)) break;
            if (r.phones.back().end > 20000000) break;  // keep runs short
            BuildResult result;
            buildVoice({r}, VoiceOptions{}, &result, &error);
            r.f0.periodMs = 5;
            r.f0.hz.assign(200, 200.0);
            buildVoice({r}, VoiceOptions{}, &result, &error);
            break;
        }
        case 2: {
            F0Track track;
            if (parseF0(text, &track, &error)) {
                volatile double sink = track.at(0.5) + track.at(-1) + track.at(1e9);
                (void)sink;
            }
            break;
        }
        default: {
            std::vector<ScriptLine> lines;
            parseScript(text, &lines, &error);
            break;
        }
    }
    return 0;
}
