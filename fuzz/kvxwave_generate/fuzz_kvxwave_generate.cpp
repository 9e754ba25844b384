// Arbitrary bytes as a phonetic string, spoken through prepare and generate on a small voice
// with a recording of every phoneme pair (so every stage of synthesis runs), with properties
// and buffer sizes taken from the input's head. Every status must be one the
// interface defines, every count must fit its buffer, and boundary information must free.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kvxwave/kvxwave.h"
#include "tools/wavedic/test_voice.h"
#include "tools/wavedic/wavedic_writer.h"

namespace {

SYT2_HANDLE openVoice() {
    kvx::tools::wavedic::TestVoiceOptions options;
    options.sampleRate = 8000;
    const std::string path = "/tmp/kvx-fuzz-syt-" + std::to_string(getpid()) + ".wdic";
    std::string error;
    if (!kvx::tools::wavedic::writeWaveDictionary(kvx::tools::wavedic::makeTestVoice(options),
                                                  path, &error)) {
        std::abort();
    }
    SYT2_HANDLE handle = nullptr;
    if (SYT2_createA(&handle, path.c_str()) != 0) std::abort();
    std::remove(path.c_str());  // the mapping stays valid
    return handle;
}

uint8_t take(const uint8_t*& data, size_t& size) {
    if (size == 0) return 0;
    --size;
    return *data++;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SYT2_HANDLE handle = openVoice();
    // Properties: four integer and two real sets chosen by the input (refusals are fine).
    for (int i = 0; i < 4; ++i) {
        const int32_t id = take(data, size) % 24;
        const int32_t value = static_cast<int8_t>(take(data, size));
        const int32_t status = SYT2_setProperty(handle, id, value);
        if (status != 0 && status != SYT2RET_INVALPARAM && status != SYTERR_INVALMODE) std::abort();
    }
    for (int i = 0; i < 2; ++i) {
        const int32_t id = take(data, size) % 9;
        const double value = static_cast<int8_t>(take(data, size)) * 1.7;
        const int32_t status = SYT2_setProperty2(handle, id, value);
        if (status != 0 && status != SYT2RET_INVALPARAM) std::abort();
    }
    const int32_t markMode = take(data, size) % 3;
    const uint32_t chunk = take(data, size) * 37u;
    const bool withLength = take(data, size) & 1;
    const std::string text(reinterpret_cast<const char*>(data), size);

    char word[] = "w";
    Lng2DivText second{word, 1, nullptr};
    Lng2DivText first{word, 2, &second};
    const int32_t prepared = SYT2_prepareA(
        handle, text.c_str(), withLength ? static_cast<uint32_t>(size) : 0, markMode, &first);
    if (prepared == 0) {
        std::vector<uint8_t> buffer(chunk);
        int32_t status = SYTRET_CONTINUE;
        for (int calls = 0; status == SYTRET_CONTINUE && calls < 4000; ++calls) {
            uint32_t written = 0xFFFFFFFFu;
            BoundInfo bound;
            status = SYT2_generate(handle, buffer.data(), chunk, &written, &bound);
            if (status < 0) break;
            if (written > chunk) std::abort();
            if (chunk == 0 && status == 0) break;
            if (chunk == 0 && calls > 2) break;  // size-0 buffers never finish an utterance
            for (uint32_t i = 0; i < bound.wordMarkCount; ++i) (void)bound.wordMarks[i];
            SYT2_freeBoundInfo(&bound);
        }
        if (status != SYTERR_NOERR && status != SYTRET_CONTINUE && status != SYTERR_NOMEM) {
            std::abort();
        }
    } else if (prepared != SYT2RET_INVALPARAM && prepared != SYTERR_NOMEM) {
        std::abort();
    }
    SYT2_stop(handle);
    return 0;
}
