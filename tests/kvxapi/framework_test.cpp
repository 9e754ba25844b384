// The class framework: heaps, kernel objects and their recorded failures.
#include <gtest/gtest.h>

#include "kvxapi/framework/event.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/framework/mutex.h"
#include "kvxapi/framework/private_heap.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {
namespace {

TEST(Framework, AllocationFailureRecordsNoMemory) {
    KvxPrivateHeap heap;
    ASSERT_TRUE(heap.create(0, 0, 4096));
    recordError(0);
    EXPECT_EQ(heap.alloc(1 << 20, 0), nullptr);
    EXPECT_EQ(lastError(), KVXERR_NOMEM);
    void* block = heap.alloc(16, HEAP_ZERO_MEMORY);
    ASSERT_NE(block, nullptr);
    recordError(0);
    EXPECT_EQ(heap.realloc(block, 1 << 20, 0), nullptr);
    EXPECT_EQ(lastError(), KVXERR_NOMEM);
    EXPECT_TRUE(heap.free(block));  // the block survived the failed growth
    EXPECT_TRUE(heap.free(nullptr));
}

TEST(Framework, PrivateHeapCannotBeWaitedOnAndFallsBackToProcessHeap) {
    KvxPrivateHeap heap;
    EXPECT_EQ(heap.heap(), GetProcessHeap());
    ASSERT_TRUE(heap.create(0, 0, 0));
    EXPECT_NE(heap.heap(), GetProcessHeap());
    EXPECT_FALSE(heap.wait(0));
    EXPECT_EQ(lastError(), KVXERR_INVALHANDLE);
    EXPECT_TRUE(heap.close());
    EXPECT_EQ(heap.heap(), GetProcessHeap());
    EXPECT_TRUE(heap.close());  // closing twice is harmless
}

TEST(Framework, WaitResultsAreMapped) {
    KvxEvent event;
    EXPECT_TRUE(event.wait(0));  // no object yet: counts as signalled
    ASSERT_TRUE(event.create(true, false));
    EXPECT_FALSE(event.wait(0));
    EXPECT_EQ(lastError(), KVXERR_TIMEOUT);
    ASSERT_TRUE(event.set());
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.isSet());
    ASSERT_TRUE(event.reset());
    EXPECT_FALSE(event.isSet());
}

TEST(Framework, OperationsOnObjectsNotCreatedRecordSystemErrors) {
    KvxEvent event;
    KvxMutex mutex;
    recordError(0);
    EXPECT_FALSE(event.set());
    EXPECT_EQ(lastError(), KVXERR_SYSTEM);
    recordError(0);
    EXPECT_FALSE(mutex.release());
    EXPECT_EQ(lastError(), KVXERR_SYSTEM);
    ASSERT_TRUE(mutex.create(false));
    recordError(0);
    EXPECT_FALSE(mutex.release());  // not owned
    EXPECT_EQ(lastError(), KVXERR_SYSTEM);
    EXPECT_TRUE(mutex.wait(0));
    EXPECT_TRUE(mutex.wait(0));  // re-entrant
    EXPECT_TRUE(mutex.release());
    EXPECT_TRUE(mutex.release());
}

}  // namespace
}  // namespace kvx::api
