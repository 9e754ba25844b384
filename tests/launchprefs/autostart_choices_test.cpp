// LaunchPrefs's choices: what is read from the registry, and what OK writes back.
#include "launchprefs/autostart_choices.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "launchprefs/xdg_autostart.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;
using namespace kvx::launchprefs;

const char* const kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kAccessibility = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Accessibility";

TEST(AutostartChoices, ConfigurationListRewrite) {
    struct Case {
        const char* list;
        bool include;
        const char* result;
    };
    const Case kCases[] = {
        {"Magnifier,SORELLO,osk", false, "magnifier,osk"},
        {"Magnifier,SORELLO,osk", true, "magnifier,osk,sorello"},
        {"", true, "sorello"},
        {"", false, ""},
        {"sorello,sorello", true, "sorello"},
        {"sorellox,Sorello", false, "sorellox"},  // only the exact name is dropped
        {",osk,,", false, "osk"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(rewriteConfiguration(c.list, c.include), c.result) << c.list;
    EXPECT_TRUE(namesSorello("C:\\PROGRAM FILES\\SORELLO\\Sorello.exe -na"));
    EXPECT_TRUE(namesSorello("D:\\tools\\sorellotools\\other.exe"));
    EXPECT_FALSE(namesSorello("narrator"));
}

class ChoicesStore : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvx_launchprefs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setenv("KVX_REGISTRY_ROOT", (root_ + "/registry").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root_ + "/xdg:/etc/xdg").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KVX_REGISTRY_ROOT");
        unsetenv("XDG_CONFIG_DIRS");
        fs::remove_all(root_);
    }
    static void set(HKEY root, const char* key, const char* name, const std::string& value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(k);
    }
    // The value's text, or "<missing>".
    static std::string get(HKEY root, const char* key, const char* name) {
        HKEY k = nullptr;
        if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<missing>";
        char data[4096] = {};
        DWORD size = sizeof(data) - 1;
        LONG rc =
            RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &size);
        RegCloseKey(k);
        return rc == ERROR_SUCCESS ? std::string(data) : "<missing>";
    }
    std::string root_;
};

TEST_F(ChoicesStore, ReadsTheThreeChoices) {
    AutostartChoices none = readAutostartChoices(6);
    EXPECT_FALSE(none.withSystem || none.onLogonScreen || none.onSecureDesktop);
    set(HKEY_LOCAL_MACHINE, kRun, "sorello", "C:\\SORELLO\\SORELLO.EXE -na");
    set(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration", "osk,Sorello");
    set(HKEY_CURRENT_USER, kAccessibility, "Configuration", "sorello");
    AutostartChoices all = readAutostartChoices(6);
    EXPECT_TRUE(all.withSystem && all.onLogonScreen && all.onSecureDesktop);
    AutostartChoices xp = readAutostartChoices(5);  // no Accessibility lists before major 6
    EXPECT_TRUE(xp.withSystem);
    EXPECT_FALSE(xp.onLogonScreen || xp.onSecureDesktop);
}

TEST_F(ChoicesStore, SavingWritesRunValueListAndAutostartEntry) {
    set(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration", "Magnifier,SORELLO,osk");
    set(HKEY_CURRENT_USER, kAccessibility, "Configuration", "Narrator");
    saveAutostartChoices({true, true, false}, 6, "/opt/other dir");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kRun, "sorello"), "/opt/other dir/Sorello -na");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration"), "magnifier,osk,sorello");
    EXPECT_EQ(get(HKEY_CURRENT_USER, kAccessibility, "Configuration"),
              "Narrator");  // never written
    const std::string entry = systemAutostartEntryPath();
    EXPECT_EQ(entry, root_ + "/xdg/autostart/sorello.desktop");
    std::ifstream in(entry);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Exec=\"/opt/other dir/Sorello\" -na\n"), std::string::npos) << text;

    saveAutostartChoices({false, false, true}, 6, "/opt/other dir");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kRun, "sorello"), "<missing>");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration"), "magnifier,osk");
    EXPECT_FALSE(fs::exists(entry));
    saveAutostartChoices({false, false, false}, 6, "/x");  // deleting what is gone is fine
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kRun, "sorello"), "<missing>");
}

TEST_F(ChoicesStore, MissingListBecomesSorelloOrEmptyAndXpLeavesItAlone) {
    saveAutostartChoices({false, true, false}, 6, "/d");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration"), "sorello");
    saveAutostartChoices({false, false, false}, 6, "/d");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration"), "");
    set(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration", "OSK");
    saveAutostartChoices({true, true, false}, 5, "/d");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration"), "OSK");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kRun, "sorello"), "/d/Sorello -na");
}

TEST_F(ChoicesStore, LongListIsKeptWhole) {
    std::string list;
    for (int i = 0; i < 80; ++i) list += "tool" + std::to_string(i) + ",";  // well over 512 bytes
    list += "last";
    set(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration", list);
    saveAutostartChoices({false, true, false}, 6, "/d");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, kAccessibility, "Configuration"), list + ",sorello");
}

}  // namespace
