// The dictionary lock between threads: writers wait for readers and readers for writers,
// readers share, and a holder that ends without releasing does not lock everyone out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvxlang/dict/dictionary_lock.h"
#include "kvxlang/kvxlang.h"

using namespace kvxlang;

namespace {

// Lock names are shared by every process of the user: each test run takes its own.
std::string lockPath() {
    return "/tmp/kvxlang_lock_test_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dic";
}

// One thread holds the lock in `first` mode; another asks for `second` and must not get it
// before the first lets go.
void expectSecondWaitsForFirst(DictionaryLock::Mode first, DictionaryLock::Mode second) {
    const std::string path = lockPath();
    std::atomic<bool> firstHeld{false};
    std::atomic<bool> firstReleasing{false};
    std::atomic<bool> secondSawRelease{false};

    std::thread holder([&] {
        DictionaryLockGuard lock(first, path);
        ASSERT_EQ(lock.code(), 0);
        firstHeld = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        firstReleasing = true;
    });
    while (!firstHeld) std::this_thread::yield();
    std::thread waiter([&] {
        DictionaryLockGuard lock(second, path);
        ASSERT_EQ(lock.code(), 0);
        secondSawRelease = firstReleasing.load();
    });
    holder.join();
    waiter.join();
    EXPECT_TRUE(secondSawRelease);
}

TEST(DictionaryLockThreads, WriterWaitsForAReader) {
    expectSecondWaitsForFirst(DictionaryLock::kShared, DictionaryLock::kExclusive);
}

TEST(DictionaryLockThreads, ReaderWaitsForAWriter) {
    expectSecondWaitsForFirst(DictionaryLock::kExclusive, DictionaryLock::kShared);
}

TEST(DictionaryLockThreads, WriterWaitsForAnotherWriter) {
    expectSecondWaitsForFirst(DictionaryLock::kExclusive, DictionaryLock::kExclusive);
}

TEST(DictionaryLockThreads, ReadersHoldTheLockTogether) {
    const std::string path = lockPath();
    constexpr int kReaders = 8;
    std::mutex m;
    std::condition_variable allIn;
    int inside = 0;
    bool everyoneMet = true;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&] {
            DictionaryLockGuard lock(DictionaryLock::kShared, path);
            ASSERT_EQ(lock.code(), 0);
            std::unique_lock<std::mutex> guard(m);
            ++inside;
            allIn.notify_all();
            // Every reader stays until all are inside at once; an exclusive lock would stop
            // here for good, so the wait is bounded and counted as a failure.
            if (!allIn.wait_for(guard, std::chrono::seconds(20),
                                [&] { return inside == kReaders; })) {
                everyoneMet = false;
            }
        });
    }
    for (auto& t : readers) t.join();
    EXPECT_TRUE(everyoneMet);
}

TEST(DictionaryLockThreads, AHolderThatEndsWithoutReleasingIsTakenOver) {
    const std::string path = lockPath();
    DictionaryLock left;
    std::thread holder([&] {
        ASSERT_EQ(left.setup(DictionaryLock::kExclusive, path), 0);
        ASSERT_EQ(left.acquire(), 0);
        // The thread ends with the mutex held.
    });
    holder.join();
    DictionaryLockGuard next(DictionaryLock::kExclusive, path);
    EXPECT_EQ(next.code(), 0);
}

}  // namespace
