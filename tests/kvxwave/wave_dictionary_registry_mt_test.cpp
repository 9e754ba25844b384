// Handles on several threads opening and closing the same dictionary: the registry keeps one
// entry while any is open and none afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kvxwave/wavedic/wave_dictionary.h"
#include "tests/kvxwave/wave_dictionary_fixture.h"

namespace kvx::wave::wavedic {
namespace {

TEST(WaveDictionaryRegistryThreads, ConcurrentOpensShareOneEntry) {
    testing::TempFile file("threads");
    file.write(testing::buildImage(tools::wavedic::makeSyntheticVoice({})));
    WaveDictionary keeper;  // holds the entry so the threads must share it
    ASSERT_TRUE(keeper.open(file.c_str()));
    const uint8_t* view = keeper.layout().sampleData();

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                WaveDictionary dictionary;
                int16_t sample = 0;
                if (!dictionary.open(file.c_str()) || dictionary.layout().sampleData() != view ||
                    !dictionary.readSamples(static_cast<uint32_t>(i), 1, &sample)) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(waveDictionaryEntryCount(), 1u);
    EXPECT_EQ(waveDictionaryShareCount(file.path()), 1u);
    keeper.close();
    EXPECT_EQ(waveDictionaryEntryCount(), 0u);
}

}  // namespace
}  // namespace kvx::wave::wavedic
