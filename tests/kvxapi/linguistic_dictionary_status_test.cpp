// The dictionary status exports: which path lands in which field, the size rule of a field,
// and the components they need.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/fake_libraries.h"
#include "tests/kvxapi/linguistic_test_support.h"

namespace kvx::api::testing {
namespace {

// "ユーザ.dic" in Shift_JIS and UTF-16.
const char kJapaneseUserPath[] = "\x83\x86\x81\x5b\x83\x55.dic";
const char16_t kJapaneseUserPathW[] = u"\u30E6\u30FC\u30B6.dic";

class DictionaryStatus : public ::testing::Test {
  protected:
    void TearDown() override {
        if (handle_ != nullptr) {
            EXPECT_EQ(KVX_delete(handle_), 0u);
        }
    }
    uint32_t create(const char* system, const char* wave, const char* user1, const char* user2,
                    uint32_t components = KVXCOMP_ALL) {
        KVX_CREATEPARAMA param = syncParam(system);
        param.components = components;
        param.waveDictionary = wave;
        param.userDictionaries[0] = user1;
        param.userDictionaries[1] = user2;
        return createFake(&handle_, &param);
    }
    TemporaryFile system_;
    KVX_HANDLE handle_ = nullptr;
};

TEST_F(DictionaryStatus, ListsEveryPathInItsField) {
    ASSERT_EQ(create(system_.path(), fakeVoicePath(), "first.dic", kJapaneseUserPath), 0u);
    KVX_DICSTATUSA status;
    memset(&status, 0x55, sizeof status);
    ASSERT_EQ(KVX_getDictStatusA(handle_, &status, sizeof status), 0u);
    EXPECT_STREQ(status.waveDictionary, fakeVoicePath());
    EXPECT_STREQ(status.systemDictionary, system_.path());
    EXPECT_STREQ(status.userDictionaries[0], "first.dic");
    EXPECT_STREQ(status.userDictionaries[1], kJapaneseUserPath);
    // Fields are zero-filled beyond their paths, unused fields entirely.
    EXPECT_EQ(status.waveDictionary[KVX_DICSTATUS_PATH - 1], 0);
    for (int i = 2; i < KVX_USERDIC_MAX; ++i) {
        EXPECT_EQ(std::string(status.userDictionaries[i], KVX_DICSTATUS_PATH),
                  std::string(KVX_DICSTATUS_PATH, '\0'));
    }

    KVX_DICSTATUSW wide;
    memset(&wide, 0x55, sizeof wide);
    ASSERT_EQ(KVX_getDictStatusW(handle_, &wide), 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide.waveDictionary)),
              toWide(fakeVoicePath()));
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide.systemDictionary)),
              toWide(system_.path()));
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide.userDictionaries[1])),
              kJapaneseUserPathW);
    EXPECT_EQ(wide.userDictionaries[2][0], 0);
    EXPECT_EQ(wide.userDictionaries[14][KVX_DICSTATUS_PATH - 1], 0);
}

TEST_F(DictionaryStatus, RefusesShortRecordsAndMissingArguments) {
    ASSERT_EQ(create(system_.path(), fakeVoicePath(), nullptr, nullptr), 0u);
    KVX_DICSTATUSA status = {};
    EXPECT_EQ(KVX_getDictStatusA(handle_, &status, KVX_DICSTATUS_SIZE - 1), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getDictStatusA(handle_, nullptr, KVX_DICSTATUS_SIZE), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_getDictStatusA(nullptr, &status, KVX_DICSTATUS_SIZE), KVXERR_INVALHANDLE);
    // The W form looks at the record before the handle.
    EXPECT_EQ(KVX_getDictStatusW(nullptr, nullptr), KVXERR_INVALPARAM);
    KVX_DICSTATUSW wide = {};
    EXPECT_EQ(KVX_getDictStatusW(nullptr, &wide), KVXERR_INVALHANDLE);
}

TEST_F(DictionaryStatus, NeedsBothComponents) {
    for (uint32_t components : {KVXCOMP_LINGUISTIC, KVXCOMP_WAVEFORM}) {
        SCOPED_TRACE(components);
        ASSERT_EQ(create(system_.path(), fakeVoicePath(), nullptr, nullptr, components), 0u);
        KVX_DICSTATUSA status = {};
        EXPECT_EQ(KVX_getDictStatusA(handle_, &status, sizeof status), KVXERR_INVALPARAM);
        KVX_DICSTATUSW wide = {};
        EXPECT_EQ(KVX_getDictStatusW(handle_, &wide), KVXERR_INVALPARAM);
        EXPECT_EQ(KVX_delete(handle_), 0u);
        handle_ = nullptr;
    }
}

// A path must leave room in its 260-byte field beyond its terminator: 258 bytes fit, 259 do
// not, whichever field it is in.
TEST_F(DictionaryStatus, PathsLongerThan258BytesDoNotFit) {
    char directory[] = "/tmp/kvxling_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    auto pathOf = [&](size_t length) {
        std::string path = std::string(directory) + "/";
        return path + std::string(length - path.size(), 'd');
    };
    struct Case {
        const char* name;
        int field;  // 0 wave, 1 system, 2 user 1
        size_t length;
        uint32_t expected;
    };
    const Case cases[] = {
        {"wave 258", 0, 258, 0},   {"wave 259", 0, 259, KVXERR_NOMEM},
        {"system 258", 1, 258, 0}, {"system 259", 1, 259, KVXERR_NOMEM},
        {"user 258", 2, 258, 0},   {"user 259", 2, 259, KVXERR_NOMEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = pathOf(c.length);
        ASSERT_EQ(path.size(), c.length);
        std::string system = system_.path();
        // The system dictionary and the voice must exist; the voice is a copy of the
        // stand-in's header.
        if (c.field == 0) {
            std::ifstream voice(fakeVoicePath(), std::ios::binary);
            std::ofstream copy(path, std::ios::binary);
            copy << voice.rdbuf();
            ASSERT_TRUE(copy.good());
        } else if (c.field == 1) {
            system = path;
            FILE* file = fopen(path.c_str(), "w");
            ASSERT_NE(file, nullptr);
            fclose(file);
        }
        ASSERT_EQ(create(system.c_str(), c.field == 0 ? path.c_str() : fakeVoicePath(),
                         c.field == 2 ? path.c_str() : nullptr, nullptr),
                  0u);
        KVX_DICSTATUSA status = {};
        EXPECT_EQ(KVX_getDictStatusA(handle_, &status, sizeof status), c.expected);
        if (c.expected == 0) {
            const char* field = c.field == 0   ? status.waveDictionary
                                : c.field == 1 ? status.systemDictionary
                                               : status.userDictionaries[0];
            EXPECT_EQ(std::string(field), path);
        }
        EXPECT_EQ(KVX_delete(handle_), 0u);
        handle_ = nullptr;
        if (c.field != 2) std::remove(path.c_str());
    }
    rmdir(directory);
}

}  // namespace
}  // namespace kvx::api::testing
