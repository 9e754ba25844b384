// Conversion of text: what is consumed, what comes out, the analysis mode chosen, the divided
// text in both forms and the W record rules. Readings appear only with a dictionary, so the
// real library is checked on consumption, kinds and lengths.
#include <gtest/gtest.h>

#include <vector>

#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/linguistic_test_support.h"

namespace kvx::api::testing {
namespace {

// Shift_JIS: "あいう。かき" and "ab。cd".
const std::string kUnitThenRest = "\x82\xa0\x82\xa2\x82\xa4\x81\x42\x82\xa9\x82\xab";
const std::string kAsciiUnitThenRest =
    "ab\x81\x42"
    "cd";
constexpr uint32_t kAnalysisKind = KVXSRC_MEMORY | KVXKIND_PHONETIC;

struct TextCase {
    const char* name;
    const std::string* text;
    uint32_t attributes;
    uint32_t consumedA;  // bytes of Shift_JIS
    uint32_t consumedW;  // bytes of UTF-16
};

const TextCase kTextCases[] = {
    {"head holds back the unfinished unit", &kUnitThenRest, KVXATTR_HEAD, 8, 8},
    {"middle holds back the unfinished unit", &kUnitThenRest, KVXATTR_MIDDLE, 8, 8},
    {"tail takes everything", &kUnitThenRest, KVXATTR_TAIL, 12, 12},
    {"single-byte text counts bytes per form", &kAsciiUnitThenRest, KVXATTR_HEAD, 4, 6},
    {"single-byte tail", &kAsciiUnitThenRest, KVXATTR_TAIL, 6, 10},
};

TEST(ConvertText, ConsumesUnitsThroughTheLinguisticLibrary) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        // Exactly the text's bytes, without a terminator after them.
        std::vector<char> bytes(c.text->begin(), c.text->end());
        KVX_TEXTBUFFERA input = {bytes.data(), static_cast<uint32_t>(bytes.size()), c.attributes,
                                 KVXSRC_MEMORY | KVXKIND_TEXT};
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 99;
        ASSERT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed), 0u);
        EXPECT_EQ(consumed, c.consumedA);
        EXPECT_EQ(output.kind, kAnalysisKind);
        EXPECT_EQ(output.length, output.data != nullptr ? strlen(output.data) : 0u);
        freeOutput(output);

        std::u16string wide = toWide(*c.text);
        KVX_TEXTBUFFERW wideInput = {reinterpret_cast<KVX_WCHAR*>(&wide[0]),
                                     static_cast<uint32_t>(2 * wide.size()), c.attributes,
                                     KVXSRC_MEMORY | KVXKIND_TEXT};
        KVX_TEXTBUFFERW wideOutput = {};
        consumed = 99;
        ASSERT_EQ(KVX_convertToPhoneticStringW(engine.handle(), &wideInput, &wideOutput, &consumed),
                  0u);
        EXPECT_EQ(consumed, c.consumedW);
        EXPECT_EQ(wideOutput.kind, kAnalysisKind);
        freeOutput(wideOutput);
    }
}

TEST(ConvertText, EmptyTextConsumesNothing) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    std::string empty;
    KVX_TEXTBUFFERA input = textRecord(empty, KVXATTR_HEAD);
    KVX_TEXTBUFFERA output = {reinterpret_cast<char*>(0x1), 5, 5, 5};
    uint32_t consumed = 99;
    ASSERT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed), 0u);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(output.data, nullptr);
    EXPECT_EQ(output.length, 0u);
    EXPECT_EQ(output.kind, kAnalysisKind);
}

// A W record must hold at least one character: nothing converts from 0 or 1 byte.
TEST(ConvertText, WideRecordsOfLessThanOneCharacterAreOutOfMemory) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    KVX_WCHAR text[] = u"\u3042";
    for (uint32_t length : {0u, 1u}) {
        SCOPED_TRACE(length);
        KVX_TEXTBUFFERW input = {text, length, KVXATTR_TAIL, KVXSRC_MEMORY | KVXKIND_TEXT};
        KVX_TEXTBUFFERW output = {};
        uint32_t consumed = 0;
        KVX_DIVTEXTW* divided = nullptr;
        EXPECT_EQ(KVX_convertToPhoneticStringW(engine.handle(), &input, &output, &consumed),
                  KVXERR_NOMEM);
        // The conversion comes before the divide mode is judged.
        EXPECT_EQ(KVX_PhonemeConvertW(engine.handle(), &input, &output, &consumed, &divided, 4),
                  KVXERR_NOMEM);
        EXPECT_EQ(output.data, nullptr);
    }
}

TEST(ConvertText, FileSourceReadsTheWholeFileWithItsTerminator) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    ScratchFile file(kUnitThenRest);
    std::string path = file.path();
    struct Case {
        uint32_t attributes;
        uint32_t consumed;
    };
    // The terminating zero after the file's bytes counts as part of the text at the tail.
    const Case cases[] = {{KVXATTR_HEAD, 8}, {KVXATTR_TAIL, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        KVX_TEXTBUFFERA input = textRecord(path, c.attributes, KVXSRC_FILE | KVXKIND_TEXT);
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 0;
        ASSERT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed), 0u);
        EXPECT_EQ(consumed, c.consumed);
        freeOutput(output);

        // A W record names the file in UTF-16; the file's bytes are counted as they are.
        std::u16string widePath = toWide(path);
        KVX_TEXTBUFFERW wideInput = {reinterpret_cast<KVX_WCHAR*>(&widePath[0]),
                                     static_cast<uint32_t>(2 * widePath.size()), c.attributes,
                                     KVXSRC_FILE | KVXKIND_TEXT};
        KVX_TEXTBUFFERW wideOutput = {};
        ASSERT_EQ(KVX_convertToPhoneticStringW(engine.handle(), &wideInput, &wideOutput, &consumed),
                  0u);
        EXPECT_EQ(consumed, c.consumed);
        freeOutput(wideOutput);
    }
    std::string missing = path + ".missing";
    KVX_TEXTBUFFERA input = textRecord(missing, KVXATTR_TAIL, KVXSRC_FILE | KVXKIND_TEXT);
    KVX_TEXTBUFFERA output = {};
    uint32_t consumed = 0;
    EXPECT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed),
              KVXERR_OPENFILE);
}

TEST(ConvertText, AttributesChooseTheAnalysisMode) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    struct Case {
        uint32_t attributes;
        uint16_t mode;  // 0: refused
    };
    const Case cases[] = {
        {KVXATTR_HEAD, LNG2MODE_UNIT1},
        {KVXATTR_MIDDLE, LNG2MODE_UNIT2},
        {KVXATTR_TAIL, LNG2MODE_ALL},
        {KVXATTR_HEAD | KVXATTR_MIDDLE | KVXATTR_TAIL, LNG2MODE_ALL},
        {KVXATTR_HEAD | KVXATTR_MIDDLE, LNG2MODE_UNIT2},
        {KVXATTR_HEAD | KVXATTR_OTHER, LNG2MODE_UNIT1},
        {KVXATTR_OTHER, 0},
        {0, 0},
    };
    std::string text = kUnitThenRest;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        scripted().lastMode = 0;
        KVX_TEXTBUFFERA input = textRecord(text, c.attributes);
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 0;
        uint32_t status = KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed);
        EXPECT_EQ(status, c.mode == 0 ? KVXERR_INVALPARAM : 0u);
        EXPECT_EQ(scripted().lastMode, c.mode);
        // The library always sees a terminated copy of exactly the host's bytes.
        if (c.mode != 0) {
            EXPECT_EQ(scripted().lastText, text);
        }
    }
}

// A result is copied for the host with its length, and consumption is what the library
// advanced over, also at the tail.
TEST(ConvertText, ResultIsCopiedWithWhatTheLibraryConsumed) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    scripted().phonetic = "\x83\x4a\x81\x42";  // "カ。"
    scripted().consume = 4;
    std::string text = kUnitThenRest;
    KVX_TEXTBUFFERA input = textRecord(text, KVXATTR_TAIL);
    KVX_TEXTBUFFERA output = {};
    uint32_t consumed = 0;
    ASSERT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed), 0u);
    EXPECT_EQ(consumed, 4u);
    ASSERT_NE(output.data, nullptr);
    EXPECT_EQ(std::string(output.data), scripted().phonetic);
    EXPECT_EQ(output.length, 4u);
    EXPECT_EQ(output.attributes, 0u);
    EXPECT_EQ(output.kind, kAnalysisKind);
    freeOutput(output);

    std::u16string wide = toWide(text);
    KVX_TEXTBUFFERW wideInput = {reinterpret_cast<KVX_WCHAR*>(&wide[0]),
                                 static_cast<uint32_t>(2 * wide.size()), KVXATTR_TAIL,
                                 KVXSRC_MEMORY | KVXKIND_TEXT};
    KVX_TEXTBUFFERW wideOutput = {};
    ASSERT_EQ(KVX_convertToPhoneticStringW(engine.handle(), &wideInput, &wideOutput, &consumed),
              0u);
    EXPECT_EQ(consumed, 4u);  // two characters of UTF-16
    ASSERT_NE(wideOutput.data, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wideOutput.data)), u"\u30AB\u3002");
    EXPECT_EQ(wideOutput.length, 4u);
    EXPECT_EQ(wideOutput.kind, kAnalysisKind);
    freeOutput(wideOutput);
}

TEST(ConvertText, LibraryFailuresAreMappedAndHandNothingOut) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    struct Case {
        int32_t code;
        uint32_t expected;
    };
    // Without a system dictionary the handle cannot analyse: an invalid handle, not a
    // dictionary error.
    const Case cases[] = {{LNG2RET_OPENFILE, KVXERR_INVALHANDLE},
                          {LNG2RET_NOMEM, KVXERR_NOMEM},
                          {LNG2RET_ANALYZING, KVXERR_BUSY},
                          {LNG2RET_UNKNOWN, KVXERR_LNGUNKNOWN}};
    std::string text = kUnitThenRest;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        scripted().analyzeResult = c.code;
        scripted().phonetic = "\x83\x4a";
        scripted().pieces = {{"\x82\xa0", KVXDIV_WORD}};
        KVX_TEXTBUFFERA input = textRecord(text, KVXATTR_TAIL);
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 0;
        KVX_DIVTEXTA* divided = reinterpret_cast<KVX_DIVTEXTA*>(0x1);
        EXPECT_EQ(KVX_PhonemeConvertA(engine.handle(), &input, &output, &consumed, &divided, 3),
                  c.expected);
        EXPECT_EQ(divided, nullptr);  // the library's partial list was released
        EXPECT_EQ(output.data, nullptr);
    }
}

TEST(ConvertText, DividedTextComesOutInBothForms) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    // "あい" ends a word, "" (kept as a null text in UTF-16), "う。" ends a word and a
    // sentence.
    scripted().pieces = {{"\x82\xa0\x82\xa2", KVXDIV_WORD},
                         {"", KVXDIV_WORD},
                         {"\x82\xa4\x81\x42", KVXDIV_WORD | KVXDIV_SENTENCE}};
    std::string text = kUnitThenRest;

    KVX_TEXTBUFFERA input = textRecord(text, KVXATTR_TAIL);
    KVX_TEXTBUFFERA output = {};
    uint32_t consumed = 0;
    KVX_DIVTEXTA* divided = nullptr;
    ASSERT_EQ(KVX_PhonemeConvertA(engine.handle(), &input, &output, &consumed, &divided, 2), 0u);
    EXPECT_EQ(scripted().lastDivisionMode, 2);
    const KVX_DIVTEXTA* node = divided;
    for (const auto& piece : scripted().pieces) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(std::string(node->text), piece.first);
        EXPECT_EQ(node->kind, piece.second);
        node = node->next;
    }
    EXPECT_EQ(node, nullptr);
    KVX_DividedTextFreeA(divided);

    std::u16string wide = toWide(text);
    KVX_TEXTBUFFERW wideInput = {reinterpret_cast<KVX_WCHAR*>(&wide[0]),
                                 static_cast<uint32_t>(2 * wide.size()), KVXATTR_TAIL,
                                 KVXSRC_MEMORY | KVXKIND_TEXT};
    KVX_TEXTBUFFERW wideOutput = {};
    KVX_DIVTEXTW* wideDivided = nullptr;
    ASSERT_EQ(
        KVX_PhonemeConvertW(engine.handle(), &wideInput, &wideOutput, &consumed, &wideDivided, 1),
        0u);
    EXPECT_EQ(scripted().lastDivisionMode, 1);
    const std::u16string expected[] = {u"\u3042\u3044", u"", u"\u3046\u3002"};
    const KVX_DIVTEXTW* wideNode = wideDivided;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(wideNode, nullptr);
        if (expected[i].empty()) {
            EXPECT_EQ(wideNode->text, nullptr);
        } else {
            ASSERT_NE(wideNode->text, nullptr);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wideNode->text)),
                      expected[i]);
        }
        EXPECT_EQ(wideNode->kind, scripted().pieces[i].second);
        wideNode = wideNode->next;
    }
    EXPECT_EQ(wideNode, nullptr);
    KVX_DividedTextFreeW(wideDivided);

    // Without a place for it, no division is asked for.
    ASSERT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, &consumed), 0u);
    EXPECT_FALSE(scripted().lastWantedDivision);
}

// The pieces of the W form are the caller's own characters, also where the conversion gave
// the engine other forms (€ and ¥).
TEST(ConvertText, WideDividedTextGivesTheCallersSignsBack) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    const std::string euro = "\xF0\x40";  // the engine's code of the euro sign
    const std::string yen = "\x81\x8F";   // ￥
    // The last piece is not in the text: it is converted, with its euro sign restored.
    scripted().pieces = {{euro + "30", KVXDIV_WORD}, {yen + "5", KVXDIV_WORD}, {euro, KVXDIV_WORD}};
    std::u16string wide = u"\u20AC30\u00A55";
    KVX_TEXTBUFFERW input = {reinterpret_cast<KVX_WCHAR*>(&wide[0]),
                             static_cast<uint32_t>(2 * wide.size()), KVXATTR_TAIL,
                             KVXSRC_MEMORY | KVXKIND_TEXT};
    KVX_TEXTBUFFERW output = {};
    uint32_t consumed = 0;
    KVX_DIVTEXTW* divided = nullptr;
    ASSERT_EQ(KVX_PhonemeConvertW(engine.handle(), &input, &output, &consumed, &divided, 2), 0u);
    const std::u16string expected[] = {u"\u20AC30", u"\u00A55", u"\u20AC"};
    const KVX_DIVTEXTW* node = divided;
    for (const std::u16string& piece : expected) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(node->text)), piece);
        node = node->next;
    }
    EXPECT_EQ(node, nullptr);
    KVX_DividedTextFreeW(divided);
    freeOutput(output);
}

TEST(ConvertText, RefusesBadRecordsAndModes) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    std::string text = kUnitThenRest;
    struct Case {
        const char* name;
        KVX_TEXTBUFFERA input;
        uint32_t divideMode;
        uint32_t expected;
    };
    char* data = &text[0];
    uint32_t length = static_cast<uint32_t>(text.size());
    const Case cases[] = {
        {"divide mode 4",
         {data, length, KVXATTR_TAIL, KVXSRC_MEMORY | KVXKIND_TEXT},
         4,
         KVXERR_INVALPARAM},
        {"content 3", {data, length, KVXATTR_TAIL, KVXSRC_MEMORY | 3}, 0, KVXERR_INVALPARAM},
        {"content 4", {data, length, KVXATTR_TAIL, KVXSRC_MEMORY | 4}, 0, KVXERR_INVALPARAM},
        {"source 3", {data, length, KVXATTR_TAIL, 0x03000000 | KVXKIND_TEXT}, 0, KVXERR_INVALPARAM},
        {"no source", {data, length, KVXATTR_TAIL, KVXKIND_TEXT}, 0, KVXERR_INVALPARAM},
        {"null text",
         {nullptr, length, KVXATTR_TAIL, KVXSRC_MEMORY | KVXKIND_TEXT},
         0,
         KVXERR_INVALPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 0;
        KVX_DIVTEXTA* divided = nullptr;
        EXPECT_EQ(KVX_PhonemeConvertA(engine.handle(), &c.input, &output, &consumed, &divided,
                                      c.divideMode),
                  c.expected);
    }
    KVX_TEXTBUFFERA input = textRecord(text, KVXATTR_TAIL);
    KVX_TEXTBUFFERA output = {};
    uint32_t consumed = 0;
    EXPECT_EQ(KVX_convertToPhoneticStringA(nullptr, &input, &output, &consumed),
              KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_convertToPhoneticStringA(engine.handle(), nullptr, &output, &consumed),
              KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, nullptr, &consumed),
              KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_convertToPhoneticStringA(engine.handle(), &input, &output, nullptr),
              KVXERR_INVALPARAM);
    KVX_TEXTBUFFERW wideOutput = {};
    EXPECT_EQ(KVX_convertToPhoneticStringW(nullptr, nullptr, &wideOutput, &consumed),
              KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_convertToPhoneticStringW(engine.handle(), nullptr, &wideOutput, &consumed),
              KVXERR_INVALPARAM);
}

}  // namespace
}  // namespace kvx::api::testing

namespace kvx::api::testing {
namespace {

// UTF-16 text whose characters have no Shift_JIS form: the library sees a full-width space for
// each, and the count consumed comes back in whole characters of the caller's UTF-16.
TEST(ConvertText, WideCountsFollowTheCallersCharacters) {
    const std::u16string emojiText = u"\U0001F600\u30A2\u3002\u30A4";  // 😀ア。イ
    const std::u16string twoEmoji = u"\U0001F600\U0001F600\u30A2\u3002\u30A4";
    const std::u16string loneSurrogate = u"\xDC00\u30A2\u3002\u30A4";
    const std::u16string euro = u"\u20AC30\u3002";       // €30。
    const std::u16string yen = u"\u00A55\u3002";         // ¥5。
    const std::u16string euroStandIn = u"\uE000\u3002";  // the private character of the euro's code
    struct Case {
        const char* name;
        const std::u16string* text;
        size_t consume;      // bytes the scripted library takes
        std::string narrow;  // what it was given
        uint32_t consumedW;  // bytes of UTF-16 reported
    };
    const std::string space = "\x81\x40";
    const Case kCases[] = {
        {"after a surrogate pair", &emojiText, 4, space + "\x83\x41", 6},
        {"inside the substitute", &emojiText, 1, space + "\x83\x41", 0},
        {"two pairs", &twoEmoji, 6, space + space + "\x83\x41", 10},
        {"a lone surrogate", &loneSurrogate, 2, space, 2},
        {"the euro sign takes the engine's code", &euro, 4,
         "\xF0\x40"
         "30",
         6},
        {"the yen sign its full-width form", &yen, 3,
         "\x81\x8F"
         "5",
         4},
        {"a private character is not the euro sign", &euroStandIn, 2, space, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LinguisticEngine engine;
        ASSERT_EQ(engine.created(), 0u);
        scripted().phonetic = "\x83\x41";
        scripted().consume = c.consume;
        std::u16string wide = *c.text;
        KVX_TEXTBUFFERW input = {reinterpret_cast<KVX_WCHAR*>(&wide[0]),
                                 static_cast<uint32_t>(2 * wide.size()), KVXATTR_HEAD,
                                 KVXSRC_MEMORY | KVXKIND_TEXT};
        KVX_TEXTBUFFERW output = {};
        uint32_t consumed = 99;
        ASSERT_EQ(KVX_convertToPhoneticStringW(engine.handle(), &input, &output, &consumed), 0u);
        EXPECT_EQ(scripted().lastText.substr(0, c.narrow.size()), c.narrow);
        EXPECT_EQ(consumed, c.consumedW);
        freeOutput(output);
    }
}

TEST(ConvertText, WideUnitsEndAfterCharactersWithoutShiftJisForm) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    struct Case {
        const char16_t* text;
        uint32_t consumed;
    };
    const Case kCases[] = {
        {u"\U0001F600\u30A2\u3002\u30A4", 8},             // 😀ア。|イ
        {u"\U0001F600\U0001F600\u30A2\u3002\u30A4", 12},  // 😀😀ア。|イ
        {u"\u30A2\U0001F600\u30A4\u3002\u30A6", 10},      // ア😀イ。|ウ: no question there
    };
    for (const Case& c : kCases) {
        std::u16string wide = c.text;
        for (auto convert : {0, 1}) {
            KVX_TEXTBUFFERW input = {reinterpret_cast<KVX_WCHAR*>(&wide[0]),
                                     static_cast<uint32_t>(2 * wide.size()), KVXATTR_HEAD,
                                     KVXSRC_MEMORY | KVXKIND_TEXT};
            KVX_TEXTBUFFERW output = {};
            KVX_DIVTEXTW* divided = nullptr;
            uint32_t consumed = 99;
            ASSERT_EQ(
                convert == 0
                    ? KVX_convertToPhoneticStringW(engine.handle(), &input, &output, &consumed)
                    : KVX_PhonemeConvertW(engine.handle(), &input, &output, &consumed, &divided, 0),
                0u);
            EXPECT_EQ(consumed, c.consumed) << convert;
            freeOutput(output);
            KVX_DividedTextFreeW(divided);
        }
    }
}

}  // namespace
}  // namespace kvx::api::testing
