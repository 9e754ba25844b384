// Property values, their ranges and defaults, and the reset of a handle.
#include "kvxlang/api/handle.h"
#include "lng_test_support.h"

namespace {

using lngtest::HandleTest;

int32_t get(LNG2_HANDLE handle, int32_t id) {
    int32_t value = -99;
    EXPECT_EQ(LNG2_getProperty(handle, id, &value), 0) << "property " << id;
    return value;
}

TEST_F(HandleTest, PropertiesStartAtTheirDefaults) {
    const int32_t kDefaults[] = {1, 0, 1, 1, 2};
    for (int32_t id = 1; id <= 5; ++id) EXPECT_EQ(get(handle_, id), kDefaults[id - 1]) << id;
}

TEST_F(HandleTest, SetPropertyAcceptsOnlyTheListedValues) {
    struct Case {
        int32_t id;
        int32_t value;
        int32_t code;
    };
    const Case kCases[] = {
        {1, 3, 0},
        {1, 4, LNG2RET_INVALPARAM},
        {1, 0, LNG2RET_INVALPARAM},
        {2, 255, 0},
        {2, 256, LNG2RET_INVALPARAM},
        {2, -1, LNG2RET_INVALPARAM},
        {3, 2, 0},
        {3, 0, LNG2RET_INVALPARAM},
        {4, 0, 0},
        {4, 2, LNG2RET_INVALPARAM},
        {5, 1, 0},
        {5, 0, LNG2RET_INVALPARAM},
        {6, 1, LNG2RET_INVALPARAM},
        {0, 1, LNG2RET_INVALPARAM},
    };
    for (const Case& c : kCases) {
        int32_t before = 0;
        const bool known = LNG2_getProperty(handle_, c.id, &before) == 0;
        EXPECT_EQ(LNG2_setProperty(handle_, c.id, c.value), c.code) << c.id << "=" << c.value;
        if (known) {
            EXPECT_EQ(get(handle_, c.id), c.code == 0 ? c.value : before);
        }
    }
    int32_t value = 0;
    EXPECT_EQ(LNG2_getProperty(handle_, 6, &value), LNG2RET_INVALPARAM);
}

TEST_F(HandleTest, ResetRestoresReadingModesAndKeepsHalfWidth) {
    const int32_t kValues[] = {3, 40, 2, 0, 1};
    for (int32_t id = 1; id <= 5; ++id)
        ASSERT_EQ(LNG2_setProperty(handle_, id, kValues[id - 1]), 0);
    handle_->carried.previousMora = 12;
    EXPECT_EQ(LNG2_reset(handle_), 0);
    const int32_t kAfter[] = {1, 0, 1, 1, 1};
    for (int32_t id = 1; id <= 5; ++id) EXPECT_EQ(get(handle_, id), kAfter[id - 1]) << id;
    EXPECT_EQ(handle_->carried.previousMora, 0);
}

// An analysis left unfinished blocks changes to the reading state until the next analysis
// call reports it; reading properties and finding units go on.
TEST_F(HandleTest, AnalysingFlagAnswersUntilTheNextAnalysisClearsIt) {
    handle_->analysing = true;
    EXPECT_EQ(LNG2_setProperty(handle_, 1, 2), LNG2RET_ANALYZING);
    EXPECT_EQ(LNG2_reset(handle_), LNG2RET_ANALYZING);
    EXPECT_EQ(get(handle_, 1), 1);
    Lng2AnalyzeRecord record{"ABC", nullptr, 1, 0, 0};
    uint32_t length = 0;
    EXPECT_EQ(LNG2_findAnalyzeUnitA(handle_, &record, &length), 0);
    EXPECT_EQ(length, 3u);

    EXPECT_EQ(LNG2_analyzeA(handle_, &record, nullptr, 0), LNG2RET_ANALYZING);
    EXPECT_FALSE(handle_->analysing);
    EXPECT_STREQ(record.text, "ABC") << "nothing consumed";
    EXPECT_EQ(LNG2_setProperty(handle_, 1, 2), 0);
    EXPECT_EQ(LNG2_analyzeA(handle_, &record, nullptr, 0), 0);
    EXPECT_FALSE(handle_->analysing);
}

}  // namespace
