// Helpers for the kvxlang tests: Shift_JIS literals, temporary dictionary files and a handle
// over them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kvxlang/kvxlang.h"
#include "platform/win32.h"

namespace lngtest {

// UTF-8 source text as UTF-16 and as Shift_JIS.
inline std::u16string utf16(const std::string& utf8) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    }
    return out;
}

inline std::string sjis(const std::string& utf8) {
    const std::u16string wide = utf16(utf8);
    const int n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                      0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0) {
        WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                            nullptr);
    }
    return out;
}

// A file that exists for the life of the object.
class TempFile {
  public:
    explicit TempFile(const std::string& content = "dictionary") {
        static std::atomic<int> counter{0};
        path_ = (std::filesystem::temp_directory_path() /
                 ("kvxlang_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) +
                  ".dic"))
                    .string();
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return path_.c_str(); }

  private:
    std::string path_;
};

// A path that names nothing and where no file can be created (its directory is missing).
inline std::string missingPath() {
    return (std::filesystem::temp_directory_path() /
            ("kvxlang_missing_" + std::to_string(::getpid())) / "missing.dic")
        .string();
}

// The text of a user dictionary file that holds no words.
constexpr char kEmptyUserDictionary[] = "[LinguisticDictionary]\r\n";

// The small system dictionary that the build compiles from tests/fixtures/system_basic.src.
struct BasicSystemDictionary {
    const char* path() const { return KVX_TEST_DICTIONARY_DIR "/system_basic.dic"; }
};

// A handle over a system dictionary file.
class HandleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Lng2DictionarySet set{};
        set.systemPath = system_.path();
        ASSERT_EQ(LNG2_createA(&handle_, &set, 0), 0);
        ASSERT_EQ(set.failed, 0);
    }
    void TearDown() override { EXPECT_EQ(LNG2_destroy(handle_), 0); }

    BasicSystemDictionary system_;
    LNG2_HANDLE handle_ = nullptr;
};

}  // namespace lngtest
