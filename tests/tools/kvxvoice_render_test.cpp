// The renderers speak script lines into recordings whose timing, F0 and phonemes the builder
// accepts; a missing renderer is named. Skipped where Open JTalk or espeak-ng is absent.
#include <gtest/gtest.h>

#include <string>

#include "tools/kvxvoice/phoneme_classes.h"
#include "tools/kvxvoice/recording_script.h"
#include "tools/kvxvoice/voice_builder.h"

#if KVX_HAVE_HTS
#include "tools/kvxvoice/hts_renderer.h"
#endif
#if KVX_HAVE_ESPEAK
#include "tools/kvxvoice/espeak_renderer.h"
#endif

namespace kvx::tools::voice {
namespace {

#if KVX_HAVE_HTS
// Options shared by both HTS tests; steadyHz requests a flat 300 Hz pitch, which the first test
// checks frame by frame.
HtsOptions htsOptions() {
    HtsOptions o;
    o.htsVoice = std::string(KVX_SOURCE_DIR) + "/data/voices/mei_normal.htsvoice";
    o.workDirectory = ::testing::TempDir() + "kvxvoice_render_test";
    o.steadyHz = 300;
    return o;
}

TEST(HtsRenderer, SpeaksAtASteadyPitchWithTimingThatFitsTheAudio) {
    if (!findProgram("open_jtalk")) GTEST_SKIP() << "open_jtalk is not installed";
    HtsRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.open(htsOptions(), &error)) << error;
    Recording r;
    ASSERT_TRUE(renderer.render("t", "カンアサ。", &r, &error)) << error;
    std::string names;
    for (const Phone& p : r.phones) names += p.name + " ";
    EXPECT_EQ(names, "sil k a N a s a sil ");
    EXPECT_EQ(r.sampleRate, 16000u);
    // Label ends are in units of 1e-7 s, so dividing by 1e7 gives seconds, to be compared with the
    // audio length at 16 kHz within 10 ms.
    EXPECT_NEAR(r.phones.back().end / 1e7, r.samples.size() / 16000.0, 0.01);
    size_t voiced = 0;
    for (double hz : r.f0.hz) {
        if (hz > 0) {
            // Only voiced frames are checked, and more than 20 of them must lie within 1 Hz of
            // 300.
            EXPECT_NEAR(hz, 300, 1);
            ++voiced;
        }
    }
    EXPECT_GT(voiced, 20u);
    BuildResult result;
    // The rendered recording must also pass every check the builder makes.
    EXPECT_TRUE(buildVoice({r}, VoiceOptions{}, &result, &error)) << error;
}

TEST(HtsRenderer, AMissingRendererIsNamed) {
    HtsOptions options = htsOptions();
    // With openJtalk pointing at a path that does not exist, open must fail and quote that path in
    // its error.
    options.openJtalk = "/nonexistent/open_jtalk";
    HtsRenderer renderer;
    std::string error;
    EXPECT_FALSE(renderer.open(options, &error));
    EXPECT_NE(error.find("'/nonexistent/open_jtalk' is not installed"), std::string::npos) << error;
}
#endif

#if KVX_HAVE_ESPEAK
TEST(EspeakRenderer, SpeaksTheScriptPhonemesInOrder) {
    EspeakRenderer renderer;
    std::string error;
    // When the renderer cannot open, the test is skipped rather than failed.
    if (!renderer.open(16000, &error)) GTEST_SKIP() << error;
    const ScriptLine line = makeRecordingScript(1, 1)[0];
    Recording r;
    ASSERT_TRUE(renderer.render(line, &r, &error)) << error;
    ASSERT_EQ(r.phones.size(), line.expected.size());
    // Expected classes are mapped to what is actually spoken: devoiced i and u become classes 2
    // and 3, and the sentence end becomes silence.
    for (size_t i = 0; i < r.phones.size(); ++i) {
        int want = line.expected[i];
        if (want == kDevoicedI) want = 2;  // spoken voiced
        if (want == kDevoicedU) want = 3;
        if (want == kSentenceEnd) want = kSilence;
        EXPECT_EQ(r.phones[i].cls, want) << i;
    }
    BuildResult result;
    EXPECT_TRUE(buildVoice({r}, VoiceOptions{}, &result, &error)) << error;
}
#endif

}  // namespace
}  // namespace kvx::tools::voice
