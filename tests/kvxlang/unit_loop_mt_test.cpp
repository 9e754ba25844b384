// Several threads analysing through one handle: calls are serialised by the handle's lock.
#include <thread>
#include <vector>

#include "lng_test_support.h"

namespace {

using lngtest::HandleTest;

TEST_F(HandleTest, ThreadsShareOneHandle) {
    const std::string text = lngtest::sjis("こんにちは。さようなら。一,000円です.次");
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const uint16_t mode = static_cast<uint16_t>(1 + (round + t) % 3);
                Lng2AnalyzeRecord record{text.c_str(), nullptr, mode, 0, 0};
                while (*record.text != '\0') {
                    const char* before = record.text;
                    const int32_t code = LNG2_analyzeA(handle_, &record, nullptr, 0);
                    if (record.result != nullptr) LNG2_freeMem(record.result);
                    record.result = nullptr;
                    if (code != 0 || record.text == before) {
                        ++failures[t];
                        break;
                    }
                }
                uint32_t length = 0;
                Lng2AnalyzeRecord find{text.c_str(), nullptr, 1, 0, 0};
                if (LNG2_findAnalyzeUnitA(handle_, &find, &length) != 0 || length != 12) {
                    ++failures[t];
                }
                if (LNG2_setProperty(handle_, LNG2PROP_NUMERICMODE, 1 + round % 3) != 0) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
