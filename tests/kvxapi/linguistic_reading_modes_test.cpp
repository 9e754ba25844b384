// The reading-mode exports: the mapping between interface values and library properties in
// both directions, and the order of their checks.
#include <gtest/gtest.h>

#include "kvxapi/kvxapi.h"
#include "kvxapi/linguistic/reading_modes.h"
#include "tests/kvxapi/fake_libraries.h"
#include "tests/kvxapi/linguistic_test_support.h"

namespace kvx::api::testing {
namespace {

using Mode = ReadingMode;

struct SetCase {
    Mode mode;
    int32_t value;
    bool accepted;
    int32_t property;
};

const SetCase kSetCases[] = {
    {Mode::kNumeric, 0, true, 1},      {Mode::kNumeric, 1, true, 1},
    {Mode::kNumeric, 2, true, 2},      {Mode::kNumeric, 4, true, 3},
    {Mode::kNumeric, 3, false, 0},     {Mode::kNumeric, 8, false, 0},
    {Mode::kNumeric, -1, false, 0},    {Mode::kSign, 0, true, 1},
    {Mode::kSign, 2, true, 1},         {Mode::kSign, 1, true, 2},
    {Mode::kSign, 3, false, 0},        {Mode::kSign, 4, false, 0},
    {Mode::kSeparate, 0, true, 0},     {Mode::kSeparate, 1, true, 0},
    {Mode::kSeparate, 2, true, 1},     {Mode::kSeparate, 6, true, 3},
    {Mode::kSeparate, 510, true, 255}, {Mode::kSeparate, 3, false, 0},
    {Mode::kSeparate, 511, false, 0},  {Mode::kSeparate, 512, false, 0},
    {Mode::kSeparate, -2, false, 0},   {Mode::kTextCommand, 0, true, 1},
    {Mode::kTextCommand, 2, true, 1},  {Mode::kTextCommand, 1, true, 0},
    {Mode::kTextCommand, 3, false, 0}, {Mode::kTextCommand, 4, false, 0},
};

struct GetCase {
    Mode mode;
    int32_t property;
    bool known;
    int32_t value;
};

const GetCase kGetCases[] = {
    {Mode::kNumeric, 1, true, 1},     {Mode::kNumeric, 2, true, 2},
    {Mode::kNumeric, 3, true, 4},     {Mode::kNumeric, 0, false, 0},
    {Mode::kNumeric, 4, false, 0},    {Mode::kSign, 1, true, 2},
    {Mode::kSign, 2, true, 1},        {Mode::kSign, 0, false, 0},
    {Mode::kSign, 3, false, 0},       {Mode::kSeparate, 0, true, 1},
    {Mode::kSeparate, 3, true, 6},    {Mode::kSeparate, 255, true, 510},
    {Mode::kTextCommand, 1, true, 2}, {Mode::kTextCommand, 0, true, 1},
    {Mode::kTextCommand, 7, true, 1},
};

TEST(ReadingModeMapping, InterfaceValuesToProperties) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " value " << c.value);
        int32_t property = -99;
        EXPECT_EQ(readingModeToProperty(c.mode, c.value, &property), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(property, c.property);
        }
    }
}

TEST(ReadingModeMapping, PropertiesToInterfaceValues) {
    for (const GetCase& c : kGetCases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " property " << c.property);
        int32_t value = -99;
        EXPECT_EQ(readingModeFromProperty(c.mode, c.property, &value), c.known);
        if (c.known) {
            EXPECT_EQ(value, c.value);
        }
    }
}

struct Exports {
    Mode mode;
    int32_t property;
    uint32_t (*get)(KVX_HANDLE, int32_t*);
    uint32_t (*set)(KVX_HANDLE, int32_t);
};

const Exports kExports[] = {
    {Mode::kNumeric, LNG2PROP_NUMERICMODE, &KVX_getNumericMode, &KVX_setNumericMode},
    {Mode::kSign, LNG2PROP_SIGNMODE, &KVX_getSignMode, &KVX_setSignMode},
    {Mode::kSeparate, LNG2PROP_SEPARATEMODE, &KVX_getSeparateMode, &KVX_setSeparateMode},
    {Mode::kTextCommand, LNG2PROP_TEXTCOMMAND, &KVX_getTextCommandMode, &KVX_setTextCommandMode},
};

const Exports& exportsOf(Mode mode) {
    for (const Exports& e : kExports) {
        if (e.mode == mode) return e;
    }
    return kExports[0];
}

// Every accepted value reaches the library as its property value, and reading back gives the
// interface's canonical value for it.
TEST(ReadingModeExports, StoreTheMappedPropertyAndReadItBack) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    for (const SetCase& c : kSetCases) {
        const Exports& e = exportsOf(c.mode);
        SCOPED_TRACE(::testing::Message() << "property " << e.property << " value " << c.value);
        scripted().properties[e.property] = -99;
        uint32_t status = e.set(engine.handle(), c.value);
        if (!c.accepted) {
            EXPECT_EQ(status, KVXERR_INVALPARAM);
            EXPECT_EQ(scripted().properties[e.property], -99);
            continue;
        }
        ASSERT_EQ(status, 0u);
        EXPECT_EQ(scripted().properties[e.property], c.property);
        int32_t back = -1;
        ASSERT_EQ(e.get(engine.handle(), &back), 0u);
        int32_t expected = -1;
        ASSERT_TRUE(readingModeFromProperty(c.mode, c.property, &expected));
        EXPECT_EQ(back, expected);
    }
}

TEST(ReadingModeExports, UnknownPropertyValuesReadBackAsUnexpected) {
    LinguisticEngine engine;
    ASSERT_EQ(engine.created(), 0u);
    int32_t value = 0;
    scripted().properties[LNG2PROP_NUMERICMODE] = 7;
    EXPECT_EQ(KVX_getNumericMode(engine.handle(), &value), KVXERR_UNEXPECTED);
    scripted().properties[LNG2PROP_SIGNMODE] = 0;
    EXPECT_EQ(KVX_getSignMode(engine.handle(), &value), KVXERR_UNEXPECTED);
}

TEST(ReadingModeExports, WorkOnTheRealLibrary) {
    LinguisticEngine engine(/*real=*/true);
    ASSERT_EQ(engine.created(), 0u);
    int32_t value = 0;
    ASSERT_EQ(KVX_setSeparateMode(engine.handle(), 6), 0u);
    ASSERT_EQ(KVX_getSeparateMode(engine.handle(), &value), 0u);
    EXPECT_EQ(value, 6);
    ASSERT_EQ(KVX_setSeparateMode(engine.handle(), 0), 0u);
    ASSERT_EQ(KVX_getSeparateMode(engine.handle(), &value), 0u);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(KVX_setNumericMode(engine.handle(), 4), 0u);
    ASSERT_EQ(KVX_getNumericMode(engine.handle(), &value), 0u);
    EXPECT_EQ(value, 4);
    ASSERT_EQ(KVX_setSignMode(engine.handle(), 0), 0u);
    ASSERT_EQ(KVX_getSignMode(engine.handle(), &value), 0u);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(KVX_setTextCommandMode(engine.handle(), 1), 0u);
    ASSERT_EQ(KVX_getTextCommandMode(engine.handle(), &value), 0u);
    EXPECT_EQ(value, 1);
}

// Value checks of sign, separate and text-command modes come before the component is looked
// at; without a linguistic component everything else is an invalid handle.
TEST(ReadingModeExports, CheckOrderWithoutLinguisticComponent) {
    TemporaryFile dictionary;
    KVX_CREATEPARAMA param = syncParam(dictionary.path());
    param.components = KVXCOMP_WAVEFORM;
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    int32_t value = 0;
    for (const Exports& e : kExports) {
        SCOPED_TRACE(e.property);
        EXPECT_EQ(e.get(handle, &value), KVXERR_INVALHANDLE);
        EXPECT_EQ(e.get(handle, nullptr), KVXERR_INVALPARAM);
        EXPECT_EQ(e.set(handle, 0), KVXERR_INVALHANDLE);
        EXPECT_EQ(e.get(nullptr, &value), KVXERR_INVALHANDLE);
        EXPECT_EQ(e.set(nullptr, 0), KVXERR_INVALHANDLE);
    }
    EXPECT_EQ(KVX_setSignMode(handle, 5), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_setSeparateMode(handle, 3), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_setTextCommandMode(handle, 5), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_delete(handle), 0u);
}

}  // namespace
}  // namespace kvx::api::testing
