// The sources a conversion reads from: memory streams, whole files and read-only mappings,
// and the forwards to the notation converter.
#include <gtest/gtest.h>

#include <string>

#include "kvxapi/framework/file.h"
#include "kvxapi/framework/file_mapping.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/framework/memory_stream.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/linguistic_test_support.h"

namespace kvx::api::testing {
namespace {

TEST(MemoryStream, GrowsZeroFilledAndSeeksWithinItsSize) {
    KvxMemoryStream stream;
    ASSERT_TRUE(stream.write("abcdef", 6));
    EXPECT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream.position(), 6u);
    // Growing past a page keeps the bytes and zero-fills the rest.
    ASSERT_TRUE(stream.resize(KvxMemoryStream::kGrowthStep + 10));
    EXPECT_EQ(std::string(stream.data(), 6), "abcdef");
    EXPECT_EQ(stream.data()[KvxMemoryStream::kGrowthStep + 9], '\0');
    // Bytes given up and taken back read as zero.
    ASSERT_TRUE(stream.resize(3));
    EXPECT_EQ(stream.position(), 3u);
    ASSERT_TRUE(stream.resize(6));
    EXPECT_EQ(std::string(stream.data(), 6), std::string("abc\0\0\0", 6));

    struct Case {
        int64_t offset;
        DWORD origin;
        bool ok;
        size_t position;
    };
    const Case cases[] = {
        {-5, FILE_BEGIN, true, 0},
        {2, FILE_BEGIN, true, 2},
        {6, FILE_BEGIN, true, 6},
        {7, FILE_BEGIN, false, 0},
        {-1, FILE_END, true, 5},
        {1, FILE_END, false, 0},
        {-7, FILE_END, false, 0},
        {INT64_MIN, FILE_END, false, 0},
        {INT64_MAX, FILE_CURRENT, false, 0},
        {0, 9, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " from " << c.origin);
        ASSERT_TRUE(stream.seek(0, FILE_BEGIN, nullptr));
        size_t position = 99;
        EXPECT_EQ(stream.seek(c.offset, c.origin, &position), c.ok);
        if (c.ok) {
            EXPECT_EQ(position, c.position);
        } else {
            EXPECT_EQ(lastError(), KVXERR_INVALPARAM);
            EXPECT_EQ(stream.position(), 0u);
        }
    }
    ASSERT_TRUE(stream.seek(4, FILE_BEGIN, nullptr));
    char buffer[8] = {};
    EXPECT_EQ(stream.read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(stream.read(buffer, sizeof buffer), 0u);
}

TEST(FileSource, ReadsWholeFilesAndMapsThem) {
    std::string bytes(5000, 'x');
    bytes[4999] = 'y';
    ScratchFile file(bytes);
    KvxFile reader;
    ASSERT_TRUE(reader.openForReading(file.path()));
    KvxMemoryStream stream;
    ASSERT_TRUE(reader.readWhole(&stream));
    ASSERT_EQ(stream.size(), bytes.size() + 1);
    EXPECT_EQ(std::string(stream.data(), bytes.size()), bytes);
    EXPECT_EQ(stream.data()[bytes.size()], '\0');

    uint32_t size = 0;
    ASSERT_TRUE(reader.size(&size));
    KvxFileMapping mapping;
    ASSERT_TRUE(mapping.mapReadOnly(reader, size));
    ASSERT_NE(mapping.view(), nullptr);
    EXPECT_EQ(std::string(mapping.view(), mapping.size()), bytes);
    // A size beyond the file is refused rather than handing out a short view.
    EXPECT_FALSE(mapping.mapReadOnly(reader, size + 1));
    EXPECT_EQ(lastError(), KVXERR_CREATEOBJECT);
    EXPECT_EQ(mapping.view(), nullptr);

    ScratchFile empty;
    ASSERT_TRUE(reader.openForReading(empty.path()));
    ASSERT_TRUE(reader.readWhole(&stream));
    EXPECT_EQ(stream.size(), 1u);
    EXPECT_FALSE(mapping.mapReadOnly(reader, 0));

    EXPECT_FALSE(reader.openForReading((std::string(file.path()) + ".missing").c_str()));
    EXPECT_EQ(lastError(), KVXERR_OPENFILE);
    EXPECT_FALSE(reader.openForReading(""));
    EXPECT_FALSE(reader.readWhole(&stream));
    EXPECT_EQ(lastError(), KVXERR_READFILE);
}

// The notation converter's results reach the host mapped; its own results are released by
// the host through the forward of its free function.
TEST(NotationForwards, ConvertBothWaysAndMapFailures) {
    const char phonetic[] = "\x83\x4a\x83\x4c\x81\x42";  // カキ。
    char* jeita = nullptr;
    ASSERT_EQ(KVX_PhonemeConvVX2JEITA(phonetic, &jeita), 0u);
    ASSERT_NE(jeita, nullptr);
    char* back = nullptr;
    ASSERT_EQ(KVX_PhonemeConvJEITA2VX(jeita, &back), 0u);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back).substr(0, 4), std::string(phonetic, 4));
    EXPECT_EQ(KVX_PhonemeConvFree(jeita), 0);
    EXPECT_EQ(KVX_PhonemeConvFree(back), 0);

    char* result = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(KVX_PhonemeConvVX2JEITA(nullptr, &result), KVXERR_INVALPARAM);
    EXPECT_EQ(lastError(), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_PhonemeConvVX2JEITA(phonetic, nullptr), KVXERR_INVALPARAM);
    // Not JEITA notation.
    EXPECT_EQ(KVX_PhonemeConvJEITA2VX("\x83\x4a\x81\x97", &result), KVXERR_INVALPARAM);
    EXPECT_EQ(result, nullptr);
    // The converter's own answer for nothing to release is passed on unchanged.
    EXPECT_EQ(KVX_PhonemeConvFree(nullptr), -1);
}

}  // namespace
}  // namespace kvx::api::testing
