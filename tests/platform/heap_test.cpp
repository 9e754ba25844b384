// Process heap and private heaps: the guarantees the engine builds on.
#include <gtest/gtest.h>
#include <string.h>

#include "platform/win32.h"

namespace {

bool allZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != 0) return false;
    }
    return true;
}

class HeapTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { heap_ = GetParam() ? HeapCreate(0, 0, 0) : GetProcessHeap(); }
    void TearDown() override {
        if (GetParam()) {
            EXPECT_TRUE(HeapDestroy(heap_));
        }
    }
    HANDLE heap_ = nullptr;
};

TEST_P(HeapTest, ZeroFillExactSizeAndFree) {
    ASSERT_NE(heap_, nullptr);
    auto* p = static_cast<char*>(HeapAlloc(heap_, HEAP_ZERO_MEMORY, 1000));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(p, 1000));
    EXPECT_EQ(HeapSize(heap_, 0, p), 1000u);
    void* empty = HeapAlloc(heap_, 0, 0);  // a zero-byte block is still a block
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(HeapSize(heap_, 0, empty), 0u);
    EXPECT_TRUE(HeapFree(heap_, 0, empty));
    EXPECT_TRUE(HeapFree(heap_, 0, p));
    EXPECT_TRUE(HeapFree(heap_, 0, nullptr));
}

TEST_P(HeapTest, ReAllocKeepsContentsAndZeroesGrownTail) {
    auto* p = static_cast<char*>(HeapAlloc(heap_, 0, 16));
    ASSERT_NE(p, nullptr);
    memcpy(p, "0123456789abcdef", 16);
    // Grow far enough that the block is likely to move.
    auto* q = static_cast<char*>(HeapReAlloc(heap_, HEAP_ZERO_MEMORY, p, 1 << 20));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(memcmp(q, "0123456789abcdef", 16), 0);
    EXPECT_TRUE(allZero(q + 16, (1 << 20) - 16));
    EXPECT_EQ(HeapSize(heap_, 0, q), static_cast<SIZE_T>(1 << 20));
    q = static_cast<char*>(HeapReAlloc(heap_, 0, q, 8));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(HeapSize(heap_, 0, q), 8u);
    EXPECT_EQ(memcmp(q, "01234567", 8), 0);
    // Growing in place only may fail, and then the block is untouched.
    if (HeapReAlloc(heap_, HEAP_REALLOC_IN_PLACE_ONLY, q, 4096) == nullptr) {
        EXPECT_EQ(HeapSize(heap_, 0, q), 8u);
    }
    EXPECT_TRUE(HeapFree(heap_, 0, q));
}

INSTANTIATE_TEST_SUITE_P(ProcessAndPrivate, HeapTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Private" : "Process"; });

TEST(PrivateHeap, BlockFreedThroughAnotherHeapIsRefused) {
    HANDLE a = HeapCreate(0, 0, 0);
    HANDLE b = HeapCreate(0, 0, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    void* p = HeapAlloc(a, 0, 32);
    void* q = HeapAlloc(GetProcessHeap(), 0, 32);
    EXPECT_FALSE(HeapFree(b, 0, p));
    EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, p));
    EXPECT_FALSE(HeapFree(a, 0, q));
    EXPECT_EQ(HeapSize(b, 0, p), static_cast<SIZE_T>(-1));
    EXPECT_EQ(HeapReAlloc(b, 0, p, 64), nullptr);
    EXPECT_EQ(HeapSize(a, 0, p), 32u);  // still alive in its own heap
    EXPECT_TRUE(HeapFree(a, 0, p));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, q));
    EXPECT_TRUE(HeapDestroy(a));
    EXPECT_TRUE(HeapDestroy(b));
}

// Blocks left in a destroyed heap are released with it (the leak checker of the sanitizer
// build would report them otherwise).
TEST(PrivateHeap, DestroyReleasesEverything) {
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    for (int i = 1; i <= 50; ++i)
        ASSERT_NE(HeapAlloc(heap, 0, static_cast<SIZE_T>(i * 100)), nullptr);
    void* grown = HeapAlloc(heap, 0, 10);
    ASSERT_NE(HeapReAlloc(heap, 0, grown, 100000), nullptr);
    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_FALSE(HeapDestroy(heap));  // the handle is gone
    EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
    EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

TEST(PrivateHeap, MaximumSizeIsHonoured) {
    HANDLE heap = HeapCreate(0, 0, 4096);
    ASSERT_NE(heap, nullptr);
    void* a = HeapAlloc(heap, 0, 3000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(HeapAlloc(heap, 0, 2000), nullptr);
    EXPECT_EQ(HeapReAlloc(heap, 0, a, 5000), nullptr);
    EXPECT_EQ(HeapSize(heap, 0, a), 3000u);  // the failed growth left the block as it was
    void* b = HeapAlloc(heap, 0, 1096);
    ASSERT_NE(b, nullptr);  // exactly at the limit
    EXPECT_TRUE(HeapFree(heap, 0, a));
    EXPECT_NE(HeapAlloc(heap, 0, 2000), nullptr);  // freed room is usable again
    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_EQ(HeapCreate(0, 8192, 4096), nullptr);  // initial size above the maximum
}

}  // namespace
