// Voice properties read and set from one thread while another synthesises on the same handle.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kvxwave/kvxwave.h"
#include "tests/kvxwave/synth_test_support.h"

namespace kvx::wave {
namespace {

// A second thread keeps setting and reading voice properties on the same handle while this thread
// runs 30 prepare, generate and stop rounds. Every property call must return 0; only the
// output-format setter may also return SYTERR_SEQUENCE.
TEST(SynthThreads, PropertiesChangeWhileUnitsAreSynthesised) {
    testing::VoiceFile voice(tools::wavedic::TestVoiceOptions{});  // a voice that speaks
    ASSERT_TRUE(voice.ok());
    testing::Handle handle(voice.path());
    ASSERT_EQ(handle.status(), 0);
    const std::string text = testing::sjis("Ｖ５　ア。＃０１＃２０＃５９");
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};

    std::thread setter([&] {
        // The loop has no bound of its own and stops only once the main thread stores done. The
        // values cycle with i, so each property keeps receiving in-range and changing values.
        for (int i = 0; !done.load(); ++i) {
            int32_t v = 0;
            double d = 0;
            if (SYT2_setProperty(handle.get(), SYT2PROP_VOLUME, i % 10) != 0) ++unexpected;
            if (SYT2_setProperty(handle.get(), SYT2PROP_PARAMMODE, i % 2) != 0) ++unexpected;
            if (SYT2_setProperty(handle.get(), SYT2PROP_PITCH, 1 + i % 5) != 0) ++unexpected;
            if (SYT2_getProperty(handle.get(), SYT2PROP_SPEED, &v) != 0) ++unexpected;
            if (SYT2_setProperty2(handle.get(), SYT2PROP2_SPEED, 4.0 + i % 10) != 0) ++unexpected;
            if (SYT2_getProperty2(handle.get(), SYT2PROP2_PITCH, &d) != 0) ++unexpected;
            // A refused output-format change is accepted here, so only results other than 0 and
            // SYTERR_SEQUENCE count as unexpected.
            const int32_t format = SYT2_setProperty(handle.get(), SYT2PROP_OUTPUTFORMAT, i % 3);
            if (format != 0 && format != SYTERR_SEQUENCE) ++unexpected;
        }
    });
    for (int round = 0; round < 30; ++round) {
        ASSERT_EQ(SYT2_prepareA(handle.get(), text.c_str(), 0, 0, nullptr), 0);
        int32_t last = -99;
        // Small 512-byte buffers split each round into many generate calls, so the setter's calls
        // land between them.
        const std::vector<uint8_t> audio = testing::generateAll(handle.get(), 512, &last);
        EXPECT_EQ(last, 0);
        EXPECT_FALSE(audio.empty());
        ASSERT_EQ(SYT2_stop(handle.get()), 0);
    }
    // done must be stored before the join, or the setter never leaves its loop and join blocks.
    done.store(true);
    setter.join();
    EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
}  // namespace kvx::wave
