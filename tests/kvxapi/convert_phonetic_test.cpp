// Conversion of phonetic symbol strings: passed through whole paragraphs at a time, with the
// input's kind, from memory or a file.
#include <gtest/gtest.h>

#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/linguistic_test_support.h"

namespace kvx::api::testing {
namespace {

// Shift_JIS: カ 834A, キ 834C, ク 834E, 、 8141, 。 8142.
const std::string kTwoParagraphs = "\x83\x4a\x81\x41\x83\x4c";                    // カ、キ
const std::string kNoParagraphEnd = "\x83\x4a\x83\x4c";                           // カキ
const std::string kThreeParagraphs = "\x83\x4a\x81\x42\x83\x4c\x81\x41\x83\x4e";  // カ。キ、ク
const std::string kSingleByteFirst =
    "a\x81\x41"
    "b";  // a、b

struct Case {
    const char* name;
    const std::string* text;
    uint32_t attributes;
    uint32_t consumedA;  // also the bytes handed back
    uint32_t consumedW;
};

const Case kCases[] = {
    {"first paragraph only", &kTwoParagraphs, KVXATTR_HEAD, 4, 4},
    {"first of three", &kThreeParagraphs, KVXATTR_MIDDLE, 4, 4},
    {"no paragraph end: nothing yet", &kNoParagraphEnd, KVXATTR_HEAD, 0, 0},
    {"tail takes all", &kNoParagraphEnd, KVXATTR_TAIL, 4, 4},
    {"tail takes all paragraphs", &kThreeParagraphs, KVXATTR_TAIL | KVXATTR_HEAD, 10, 10},
    {"single-byte symbols count per form", &kSingleByteFirst, KVXATTR_HEAD, 3, 4},
};

constexpr uint32_t kMemoryPhonetic = KVXSRC_MEMORY | KVXKIND_PHONETIC;

TEST(ConvertPhonetic, PassesWholeParagraphsThrough) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<char> bytes(c.text->begin(), c.text->end());
        KVX_TEXTBUFFERA input = {bytes.data(), static_cast<uint32_t>(bytes.size()), c.attributes,
                                 kMemoryPhonetic};
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 99;
        ASSERT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed), 0u);
        EXPECT_EQ(consumed, c.consumedA);
        if (c.consumedA == 0) {
            EXPECT_EQ(output.data, nullptr);
            EXPECT_EQ(output.kind, 0u);
        } else {
            ASSERT_NE(output.data, nullptr);
            EXPECT_EQ(std::string(output.data), c.text->substr(0, c.consumedA));
            EXPECT_EQ(output.length, c.consumedA);
            EXPECT_EQ(output.kind, kMemoryPhonetic);
            EXPECT_EQ(output.attributes, 0u);
        }
        freeOutput(output);

        std::u16string wide = toWide(*c.text);
        KVX_TEXTBUFFERW wideInput = {reinterpret_cast<KVX_WCHAR*>(&wide[0]),
                                     static_cast<uint32_t>(2 * wide.size()), c.attributes,
                                     kMemoryPhonetic};
        KVX_TEXTBUFFERW wideOutput = {};
        consumed = 99;
        ASSERT_EQ(KVX_convertToPhoneticStringW(engine.handle(), &wideInput, &wideOutput, &consumed),
                  0u);
        EXPECT_EQ(consumed, c.consumedW);
        EXPECT_EQ(wideOutput.length, c.consumedW);
        if (c.consumedW > 0) {
            ASSERT_NE(wideOutput.data, nullptr);
            EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wideOutput.data)),
                      wide.substr(0, c.consumedW / 2));
            EXPECT_EQ(wideOutput.kind, kMemoryPhonetic);
        }
        freeOutput(wideOutput);
    }
}

// Phonetic input needs no analysis: it passes through on the real library as well, also
// when the divided text is asked for (there is none).
TEST(ConvertPhonetic, IgnoresDivisionAndNeedsNoAnalysis) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    std::string text = kTwoParagraphs;
    KVX_TEXTBUFFERA input = textRecord(text, KVXATTR_HEAD, kMemoryPhonetic);
    KVX_TEXTBUFFERA output = {};
    uint32_t consumed = 0;
    KVX_DIVTEXTA* divided = reinterpret_cast<KVX_DIVTEXTA*>(0x1);
    ASSERT_EQ(KVX_PhonemeConvertA(engine.handle(), &input, &output, &consumed, &divided, 3), 0u);
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(divided, nullptr);
    freeOutput(output);

    input.data = nullptr;
    EXPECT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed),
              KVXERR_INVALPARAM);
}

TEST(ConvertPhonetic, FileSourceKeepsItsKind) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    ScratchFile file(kTwoParagraphs);
    ScratchFile empty;
    constexpr uint32_t kFilePhonetic = KVXSRC_FILE | KVXKIND_PHONETIC;
    struct FileCase {
        const char* name;
        std::string path;
        uint32_t attributes;
        uint32_t expected;
        uint32_t consumed;
    };
    const FileCase cases[] = {
        {"first paragraph", file.path(), KVXATTR_HEAD, 0, 4},
        {"whole file at the tail", file.path(), KVXATTR_TAIL, 0, 6},
        {"empty file", empty.path(), KVXATTR_TAIL, 0, 0},
        {"missing file", std::string(file.path()) + ".missing", KVXATTR_TAIL, KVXERR_OPENFILE, 0},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        KVX_TEXTBUFFERA input = textRecord(c.path, c.attributes, kFilePhonetic);
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 99;
        ASSERT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed),
                  c.expected);
        if (c.expected != 0) continue;
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(output.length, c.consumed);
        if (c.consumed > 0) {
            ASSERT_NE(output.data, nullptr);
            EXPECT_EQ(std::string(output.data), kTwoParagraphs.substr(0, c.consumed));
            EXPECT_EQ(output.kind, kFilePhonetic);
        }
        freeOutput(output);
    }
}

}  // namespace
}  // namespace kvx::api::testing
