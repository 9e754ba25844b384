// The file-backed registry: keys, string values, sizes and names that must stay inside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        // The store lies two levels inside a private directory, so that a name climbing out of
        // the store can be looked for without walking directories other programs change.
        char pattern[] = "/tmp/kvx_registry_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        root_ = base_ + "/outer/store";
        ASSERT_TRUE(fs::create_directories(root_));
        setenv("KVX_REGISTRY_ROOT", root_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KVX_REGISTRY_ROOT");
        if (!base_.empty()) fs::remove_all(base_);
    }
    std::string base_;
    std::string root_;
};

TEST_F(Registry, StringValuesRoundTripAndSizesAreReported) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Test", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const char text[] = "hello";
    ASSERT_EQ(RegSetValueExA(key, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof(text)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // Key and value names ignore case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\test", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof(text));
    char small[3];
    size = sizeof(small);
    EXPECT_EQ(
        RegQueryValueExA(key, "greeting", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof(text));
    char data[16] = {};
    size = sizeof(data);
    EXPECT_EQ(
        RegQueryValueExA(key, "GREETING", nullptr, &type, reinterpret_cast<LPBYTE>(data), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(data, "hello");
    EXPECT_EQ(RegDeleteValueA(key, "Greeting"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Greeting"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "Greeting", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, NamesStayInsideTheStoreAndRootsAreApart) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "..\\..\\escape\\a/b", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char text[] = "x";
    EXPECT_EQ(RegSetValueExA(key, "../../v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof(text)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    for (const auto& entry : fs::recursive_directory_iterator(base_)) {
        if (entry.path().string().rfind(root_, 0) != 0 && entry.path().filename() == "escape") {
            ADD_FAILURE() << "key written outside the store: " << entry.path();
        }
    }
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "..\\..\\escape\\a/b", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "..\\..\\escape\\a/b", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "../../v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    RegCloseKey(key);
}

TEST_F(Registry, DamagedValueIsRefused) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    fs::path value;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        if (entry.is_directory() && entry.path().filename() == "k")
            value = entry.path() / "short.value";
    }
    ASSERT_FALSE(value.empty());
    { std::ofstream(value) << "ab"; }  // shorter than the type field
    DWORD size = 0;
    EXPECT_NE(RegQueryValueExA(key, "short", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace
