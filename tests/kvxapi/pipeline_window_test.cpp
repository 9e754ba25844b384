// The pieces of the speech pipeline on their own: the queue and its events, text items over
// memory and files, and the analysis window's segments.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kvxapi/framework/last_error.h"
#include "kvxapi/framework/private_heap.h"
#include "kvxapi/framework/queue.h"
#include "kvxapi/kvxapi.h"
#include "kvxapi/pipeline/text_item.h"
#include "kvxapi/pipeline/text_window.h"
#include "tests/kvxapi/fake_libraries.h"

namespace kvx::api::testing {
namespace {

bool signalled(HANDLE event) {
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

TEST(Queue, KeepsOrderAndTellsItsStateByEvents) {
    KvxQueue queue;
    int values[4] = {};
    EXPECT_FALSE(queue.push(&values[0]));  // not initialised
    EXPECT_EQ(lastError(), KVXERR_INVALHANDLE);
    ASSERT_TRUE(queue.initialize(3));
    EXPECT_FALSE(signalled(queue.notEmptyEvent()));
    EXPECT_TRUE(signalled(queue.notFullEvent()));
    EXPECT_EQ(queue.pop(), nullptr);
    EXPECT_EQ(queue.peek(), nullptr);

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.push(&values[i]));
    EXPECT_TRUE(signalled(queue.notEmptyEvent()));
    EXPECT_FALSE(signalled(queue.notFullEvent()));
    EXPECT_FALSE(queue.push(&values[3]));
    EXPECT_EQ(lastError(), KVXERR_QUEUEFULL);
    EXPECT_EQ(queue.count(), 3u);
    EXPECT_EQ(queue.peek(), &values[0]);

    EXPECT_EQ(queue.pop(), &values[0]);
    EXPECT_TRUE(signalled(queue.notFullEvent()));
    ASSERT_TRUE(queue.push(&values[3]));  // a recycled node
    EXPECT_EQ(queue.pop(), &values[1]);
    EXPECT_EQ(queue.pop(), &values[2]);
    EXPECT_EQ(queue.pop(), &values[3]);
    EXPECT_FALSE(signalled(queue.notEmptyEvent()));

    ASSERT_TRUE(queue.push(&values[0]));
    queue.clear();
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_FALSE(signalled(queue.notEmptyEvent()));
    EXPECT_TRUE(signalled(queue.notFullEvent()));
}

TEST(Queue, CapacityZeroIsUnlimited) {
    KvxQueue queue;
    ASSERT_TRUE(queue.initialize(0));
    std::vector<int> values(1000);
    for (int& value : values) ASSERT_TRUE(queue.push(&value));
    EXPECT_TRUE(signalled(queue.notFullEvent()));
    for (int& value : values) EXPECT_EQ(queue.pop(), &value);
}

class PipelinePieces : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(heap_.create(0, 0, 0)); }

    TextItemPtr memoryItem(uint32_t id, const std::string& text, uint32_t attributes = KVXATTR_HEAD,
                           uint32_t kind = KVXSRC_MEMORY | KVXKIND_TEXT) {
        KVX_TEXTBUFFERA record = {const_cast<char*>(text.data()),
                                  static_cast<uint32_t>(text.size()), attributes, kind};
        return KvxTextItem::make(id, -1, record, heap_.heap());
    }

    KvxPrivateHeap heap_;
};

TEST_F(PipelinePieces, ItemsCopyMemoryAndReadFilesAsNeeded) {
    std::string text = "abcdef";
    TextItemPtr item = memoryItem(9, text);
    ASSERT_TRUE(item);
    text[0] = 'X';  // the host may reuse its buffer at once
    char buffer[8] = {};
    uint32_t got = 0;
    ASSERT_TRUE(item->read(buffer, 4, &got));
    EXPECT_EQ(std::string(buffer, got), "abcd");
    ASSERT_TRUE(item->read(buffer, 8, &got));
    EXPECT_EQ(std::string(buffer, got), "ef");
    EXPECT_TRUE(item->exhausted());

    TemporaryFile file;
    if (FILE* f = std::fopen(file.path(), "wb")) {
        std::fputs("0123456789", f);
        std::fclose(f);
    }
    KVX_TEXTBUFFERA record = {const_cast<char*>(file.path()), 0, KVXATTR_TAIL,
                              KVXSRC_FILE | KVXKIND_TEXT};
    TextItemPtr fromFile = KvxTextItem::make(3, -1, record, heap_.heap());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->remaining(), 10u);
    ASSERT_TRUE(fromFile->read(buffer, 6, &got));
    EXPECT_EQ(std::string(buffer, got), "012345");
    // Cut short after it was queued: the missing text is an error, not an early end.
    ASSERT_EQ(truncate(file.path(), 7), 0);
    EXPECT_FALSE(fromFile->read(buffer, 8, &got));
    EXPECT_EQ(lastError(), KVXERR_READFILE);

    record.data = const_cast<char*>("/nonexistent/kvx-item");
    EXPECT_FALSE(KvxTextItem::make(3, -1, record, heap_.heap()));
    EXPECT_EQ(lastError(), KVXERR_OPENFILE);
    record.kind = 0x03000000u | KVXKIND_TEXT;
    EXPECT_FALSE(KvxTextItem::make(3, -1, record, heap_.heap()));
    EXPECT_EQ(lastError(), KVXERR_INVALPARAM);
}

TEST_F(PipelinePieces, WindowTiesEveryPrefixToItsItem) {
    KvxTextWindow window;
    TextItemPtr first = memoryItem(1, "aaaa");
    TextItemPtr second = memoryItem(2, std::string(600, 'b'), KVXATTR_MIDDLE);
    TextItemPtr empty = memoryItem(3, "", KVXATTR_TAIL);
    uint32_t appended = 0;
    ASSERT_TRUE(window.append(*first, &appended));
    EXPECT_EQ(appended, 4u);
    EXPECT_EQ(window.kind(), KVXSRC_MEMORY | KVXKIND_TEXT);
    ASSERT_TRUE(window.append(*second, &appended));
    EXPECT_EQ(appended, 508u);  // up to the capacity
    EXPECT_TRUE(window.full());
    EXPECT_EQ(window.text()[512], '\0');
    ASSERT_TRUE(window.append(*empty, &appended));
    EXPECT_EQ(appended, 0u);
    EXPECT_EQ(window.segmentCount(), 2u);

    struct Case {
        uint32_t length;
        KvxSegmentInfo expected;
    };
    const Case kCases[] = {
        {1, {1, 0, 1, 0}},
        {4, {1, 0, 4, KVXCHUNK_ITEMEND}},  // ends with the first item's last byte
        {5, {1, 0, 5, 0}},
        {512, {1, 0, 512, 0}},  // the second item goes on beyond the window
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        KvxSegmentInfo info = {};
        ASSERT_TRUE(window.locate(c.length, &info));
        EXPECT_EQ(info.itemId, c.expected.itemId);
        EXPECT_EQ(info.offset, c.expected.offset);
        EXPECT_EQ(info.length, c.expected.length);
        EXPECT_EQ(info.flags, c.expected.flags);
    }
    KvxSegmentInfo info = {};
    EXPECT_FALSE(window.locate(0, &info));
    EXPECT_FALSE(window.locate(513, &info));

    // Consuming into the second item re-offsets its segment.
    window.consume(10);
    EXPECT_EQ(window.size(), 502u);
    EXPECT_EQ(window.segmentCount(), 1u);
    ASSERT_TRUE(window.locate(2, &info));
    EXPECT_EQ(info.itemId, 2u);
    EXPECT_EQ(info.offset, 6u);
    ASSERT_TRUE(window.append(*second, &appended));
    EXPECT_EQ(appended, 10u);
    ASSERT_TRUE(window.append(*second, &appended));  // the rest does not fit yet
    EXPECT_EQ(appended, 0u);
    window.consume(500);
    ASSERT_TRUE(window.append(*second, &appended));
    EXPECT_EQ(appended, 82u);
    ASSERT_TRUE(window.locate(window.size(), &info));
    EXPECT_EQ(info.offset, 506u);
    EXPECT_EQ(info.flags, KVXCHUNK_ITEMEND);

    // Consuming everything keeps the kind until the window is cleared.
    window.consume(window.size());
    EXPECT_TRUE(window.empty());
    EXPECT_EQ(window.kind(), KVXSRC_MEMORY | KVXKIND_TEXT);
    window.clear();
    EXPECT_EQ(window.kind(), 0u);
    TextItemPtr phonetic = memoryItem(4, "x", KVXATTR_HEAD, KVXSRC_FILE | KVXKIND_PHONETIC);
    EXPECT_FALSE(phonetic);  // "x" names no file
    phonetic = memoryItem(4, "x", KVXATTR_HEAD, KVXSRC_MEMORY | KVXKIND_PHONETIC);
    ASSERT_TRUE(window.append(*phonetic, &appended));
    EXPECT_EQ(window.kind(), KVXSRC_MEMORY | KVXKIND_PHONETIC);
}

}  // namespace
}  // namespace kvx::api::testing
