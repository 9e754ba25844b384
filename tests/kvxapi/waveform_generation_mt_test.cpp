// The waveform component's two locks under several threads: a generation held by one thread
// refuses others at once while the settings stay available, and generation and settings from
// many threads at a time leave every call with a result of the protocol.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "kvxapi/engine/engine.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/waveform_test_voice.h"

namespace kvx::api::testing {
namespace {

TEST(WaveformLocks, HeldGenerationRefusesOtherThreadsButNotSettings) {
    VoiceFile voice;
    WaveEngine engine(voice.path());
    ASSERT_EQ(engine.status(), 0u);
    KVX_HANDLE h = engine.get();
    KvxWaveform& waveform = KvxEngine::fromHandle(h)->waveform();
    const std::string text = sjis("＃４９，");

    std::promise<bool> held;
    std::promise<void> done;
    std::thread owner([&] {
        // The owner keeps the generation across its own calls, as the engine's worker does.
        bool ok = waveform.lockGeneration() && waveform.prepare(text.c_str(), 0, 0, nullptr);
        held.set_value(ok);
        done.get_future().wait();
        if (ok) {
            std::vector<uint8_t> buffer(512);
            uint32_t written = 0;
            bool more = true;
            while (ok && more) ok = waveform.generate(buffer.data(), 512, &written, &more, nullptr);
            ok = ok && waveform.stop();
            waveform.unlockGeneration();
        }
        EXPECT_TRUE(ok);
    });
    ASSERT_TRUE(held.get_future().get());

    std::vector<uint8_t> buffer(64);
    uint32_t written = 0;
    EXPECT_EQ(KVX_generatePcm(h, buffer.data(), 64, &written), KVXERR_BUSY);
    EXPECT_EQ(KVX_generatePcmStop(h), KVXERR_BUSY);
    EXPECT_EQ(KVX_generatePcmStartA(h, text.c_str(), 0), KVXERR_BUSY);
    EXPECT_EQ(KVX_setVolume(h, 3), 0u);
    int32_t volume = 0;
    EXPECT_EQ(KVX_getVolume(h, &volume), 0u);
    EXPECT_EQ(volume, 3);
    done.set_value();
    owner.join();

    // Released: the next generation is this thread's.
    EXPECT_EQ(KVX_generatePcmStartA(h, text.c_str(), 0), 0u);
    EXPECT_EQ(KVX_generatePcmStop(h), 0u);
}

TEST(WaveformLocks, GenerationAndSettingsFromManyThreads) {
    VoiceFile voice;
    WaveEngine engine(voice.path());
    ASSERT_EQ(engine.status(), 0u);
    KVX_HANDLE h = engine.get();
    const std::string text = sjis("＃４９，＃０２");
    std::atomic<bool> unexpected{false};

    auto generator = [&] {
        std::vector<uint8_t> buffer(700);
        for (int round = 0; round < 20; ++round) {
            uint32_t start = KVX_generatePcmStartA(h, text.c_str(), 0);
            if (start != 0 && start != KVXERR_SEQUENCE) unexpected = true;
            uint32_t result = 1;
            for (int calls = 0; result == 1 && calls < 100; ++calls) {
                uint32_t written = 0;
                result = KVX_generatePcm(h, buffer.data(), 700, &written);
                if (result > 1 && result != KVXERR_SEQUENCE) unexpected = true;
                if (written > 700) unexpected = true;
            }
            uint32_t stop = KVX_generatePcmStop(h);
            if (stop != 0) unexpected = true;
        }
    };
    auto settings = [&] {
        for (int round = 0; round < 200; ++round) {
            if (KVX_setVolume(h, round % 10) != 0) unexpected = true;
            if (KVX_setPitchByFrequency(h, 100 + round % 81) != 0) unexpected = true;
            uint32_t frequency = 0;
            if (KVX_getPitchByFrequency(h, &frequency, KVXPITCH_CURRENT) != 0) unexpected = true;
            WAVEFORMATEX* format = nullptr;
            if (KVX_getWaveFormat(h, &format) != 0) unexpected = true;
            KVX_freeWaveFormat(format);
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(generator);
    threads.emplace_back(generator);
    threads.emplace_back(settings);
    threads.emplace_back(settings);
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(unexpected.load());
}

}  // namespace
}  // namespace kvx::api::testing
