// How much text one analysis call consumes in each mode, the division-mode check and the
// unit search.
#include <string>

#include "lng_test_support.h"

namespace {

using lngtest::HandleTest;
using lngtest::sjis;

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class UnitLoopTest : public HandleTest {
  protected:
    // Runs calls until the text is used up (or a call consumes nothing) and returns the
    // number of bytes each call consumed.
    std::vector<size_t> consumeAll(const std::string& text, uint16_t mode) {
        std::vector<size_t> steps;
        Lng2AnalyzeRecord record{text.c_str(), nullptr, mode, 7, 9};
        while (*record.text != '\0') {
            const char* before = record.text;
            EXPECT_EQ(LNG2_analyzeA(handle_, &record, nullptr, 0), 0);
            EXPECT_EQ(record.status, 0);
            // The words read from each unit are another test's business; only consumption
            // counts here.
            if (record.result != nullptr) LNG2_freeMem(record.result);
            steps.push_back(static_cast<size_t>(record.text - before));
            if (record.text == before) break;
        }
        return steps;
    }
};

TEST_F(UnitLoopTest, EachModeConsumesItsShareOfTheText) {
    const std::string twoSentences = sjis("こんにちは。さようなら。");
    const std::string longText = repeat(sjis("あいうえお、かきくけこ。"), 60);  // 1,440 bytes
    struct Case {
        const char* name;
        std::string text;
        uint16_t mode;
        std::vector<size_t> steps;
    };
    const Case kCases[] = {
        {"mode 1 one unit per call", twoSentences, 1, {12, 12}},
        {"mode 2 one unit per call", twoSentences, 2, {12, 12}},
        {"mode 3 everything", twoSentences, 3, {24}},
        // The end of the text ends a unit too, so a last unit is never held back.
        {"mode 1 unpunctuated end", sjis("こんにちは"), 1, {10}},
        {"mode 1 runs of stops stay together", sjis("はい。。次"), 1, {8, 2}},
        {"mode 1 unit limit", repeat(sjis("あ"), 300), 1, {508, 92}},
        {"mode 1 half-width limit", std::string(300, 'x'), 1, {254, 46}},
        {"mode 3 long text", longText, 3, {1440}},
        {"mode 3 long unpunctuated text", repeat(sjis("あ"), 1200), 3, {2400}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(consumeAll(c.text, c.mode), c.steps);
    }
}

TEST_F(UnitLoopTest, EmptyTextGivesNoResult) {
    Lng2AnalyzeRecord record{"", reinterpret_cast<char*>(1), 1, 3, 4};
    Lng2DivText* divided = reinterpret_cast<Lng2DivText*>(1);
    EXPECT_EQ(LNG2_analyzeA(handle_, &record, &divided, 3), 0);
    EXPECT_EQ(record.result, nullptr);
    EXPECT_EQ(record.resultLength, 0u);
    EXPECT_EQ(record.status, 0);
    EXPECT_EQ(divided, nullptr);
    record.text = nullptr;
    EXPECT_EQ(LNG2_analyzeA(handle_, &record, nullptr, 0), 0);
}

TEST_F(UnitLoopTest, DivisionModeIsCheckedOnlyWithAListPointer) {
    const std::string text = sjis("はい。");
    struct Case {
        bool withList;
        int32_t divisionMode;
        uint16_t mode;
        int32_t code;
    };
    const Case kCases[] = {
        {true, 4, 1, LNG2RET_INVALPARAM},
        {true, -1, 1, LNG2RET_INVALPARAM},
        {false, 4, 1, 0},
        {true, 3, 1, 0},
        {true, 0, 3, 0},
        {false, 0, 0, LNG2RET_INVALPARAM},
        {false, 0, 4, LNG2RET_INVALPARAM},
    };
    for (const Case& c : kCases) {
        Lng2AnalyzeRecord record{text.c_str(), nullptr, c.mode, 0, 0};
        Lng2DivText* divided = reinterpret_cast<Lng2DivText*>(1);
        const int32_t code =
            LNG2_analyzeA(handle_, &record, c.withList ? &divided : nullptr, c.divisionMode);
        EXPECT_EQ(code, c.code) << c.withList << " " << c.divisionMode << " " << c.mode;
        EXPECT_EQ(record.text, code == 0 ? text.c_str() + text.size() : text.c_str());
        if (c.withList && code == 0) {
            // Division mode 0 asks for no pieces; any other mode gets the text back in pieces.
            if (c.divisionMode == 0) {
                EXPECT_EQ(divided, nullptr);
            } else {
                ASSERT_NE(divided, nullptr);
                EXPECT_EQ(divided->text, text);
                EXPECT_EQ(divided->next, nullptr);
                LNG2_freeDivTextA(divided);
            }
        }
        LNG2_freeMem(record.result);
    }
}

TEST_F(UnitLoopTest, FindAnalyzeUnitMeasuresTheFirstUnitWithoutConsuming) {
    struct Case {
        std::string text;
        int32_t separateMode;
        uint32_t length;
    };
    const Case kCases[] = {
        {sjis("こんにちは。さようなら。"), 0, 12},
        {sjis("はい、いいえ"), 0, 6},
        {sjis("はい、いいえ"), 1, 12},  // only "。" ends units
        {sjis("はい,いいえ"), 4, 5},
        {sjis("1,000円です"), 4, 11},
        {repeat(sjis("あ"), 300), 0, 508},
    };
    for (const Case& c : kCases) {
        ASSERT_EQ(LNG2_setProperty(handle_, LNG2PROP_SEPARATEMODE, c.separateMode), 0);
        Lng2AnalyzeRecord record{c.text.c_str(), nullptr, 1, 5, 6};
        uint32_t length = 0;
        EXPECT_EQ(LNG2_findAnalyzeUnitA(handle_, &record, &length), 0);
        EXPECT_EQ(length, c.length) << c.separateMode;
        EXPECT_EQ(record.text, c.text.c_str());
        EXPECT_EQ(record.status, 0);
        EXPECT_EQ(record.resultLength, 0u);
    }
    Lng2AnalyzeRecord empty{"", nullptr, 1, 5, 6};
    uint32_t length = 77;
    EXPECT_EQ(LNG2_findAnalyzeUnitA(handle_, &empty, &length), 0);
    EXPECT_EQ(length, 77u) << "an empty text leaves the length alone";
    EXPECT_EQ(empty.status, 5);
}

}  // namespace
