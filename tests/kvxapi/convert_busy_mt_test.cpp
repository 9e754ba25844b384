// Conversions never wait for the engine: while another thread holds it they fail at once.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "kvxapi/engine/engine.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/linguistic_test_support.h"

namespace kvx::api::testing {
namespace {

// "あいう。かき"
const std::string kText = "\x82\xa0\x82\xa2\x82\xa4\x81\x42\x82\xa9\x82\xab";

TEST(ConvertBusy, FailsAtOnceWhileAnotherThreadHoldsTheEngine) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    KvxEngine* raw = KvxEngine::fromHandle(engine.handle());
    std::promise<void> held, done;
    std::future<void> finish = done.get_future();
    std::thread holder([&] {
        bool locked = raw->acquireApiLock(INFINITE);
        held.set_value();
        finish.wait();
        if (locked) raw->releaseApiLock();
    });
    held.get_future().wait();
    std::string text = kText;
    KVX_TEXTBUFFERA input = textRecord(text, KVXATTR_TAIL);
    KVX_TEXTBUFFERA output = {};
    uint32_t consumed = 0;
    EXPECT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed),
              KVXERR_BUSY);
    EXPECT_EQ(output.data, nullptr);
    done.set_value();
    holder.join();
    EXPECT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed), 0u);
    freeOutput(output);
}

// Host threads converting at the same time each either get their piece or KVXERR_BUSY; the
// engine stays whole.
TEST(ConvertBusy, ConcurrentConversionsSucceedOrReportBusy) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    std::atomic<int> unexpected{0};
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::string text = kText;
            uint32_t kind = (t % 2 == 0 ? KVXKIND_TEXT : KVXKIND_PHONETIC) | KVXSRC_MEMORY;
            for (int i = 0; i < 200; ++i) {
                KVX_TEXTBUFFERA input = textRecord(text, KVXATTR_HEAD, kind);
                KVX_TEXTBUFFERA output = {};
                uint32_t consumed = 0;
                uint32_t status =
                    KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed);
                if (status == 0) {
                    ++succeeded;
                    if (consumed != 8) ++unexpected;
                } else if (status != KVXERR_BUSY) {
                    ++unexpected;
                }
                freeOutput(output);
                int32_t mode = 0;
                status = KVX_getSeparateMode(engine.handle(), &mode);
                if (status != 0 || mode != 1) ++unexpected;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(succeeded.load(), 0);
}

}  // namespace
}  // namespace kvx::api::testing
