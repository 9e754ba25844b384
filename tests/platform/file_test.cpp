// Files and paths: dispositions and their last errors, I/O, attributes, code page 932 names
// and full path names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvx-file-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (HANDLE h : open_) CloseHandle(h);
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void writeFile(const std::string& name, const std::string& content) {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    // Opens and remembers the handle so that it is closed after the test.
    HANDLE open(const std::string& p, DWORD access, DWORD disposition, DWORD flags = 0) {
        SetLastError(0xDEAD);
        HANDLE h =
            CreateFileA(p.c_str(), access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
        if (h != INVALID_HANDLE_VALUE) open_.push_back(h);
        return h;
    }
    std::string dir_;
    std::vector<HANDLE> open_;
};

TEST_F(FileTest, DispositionsAndLastErrors) {
    struct Case {
        const char* what;
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        DWORD sizeAfter;  // size of the file after the call (5 = kept, 0 = truncated/new)
    };
    const Case cases[] = {
        {"create new over a file", CREATE_NEW, true, false, ERROR_FILE_EXISTS, 5},
        {"create new", CREATE_NEW, false, true, ERROR_SUCCESS, 0},
        {"create always over a file", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
        {"create always", CREATE_ALWAYS, false, true, ERROR_SUCCESS, 0},
        {"open existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, 5},
        {"open existing without a file", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, 0},
        {"open always over a file", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 5},
        {"open always", OPEN_ALWAYS, false, true, ERROR_SUCCESS, 0},
        {"truncate existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, 0},
        {"truncate without a file", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, 0},
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string name = "f" + std::to_string(i++);
        if (c.exists) writeFile(name, "hello");
        HANDLE h = open(path(name), GENERIC_READ | GENERIC_WRITE, c.disposition);
        DWORD error = GetLastError();
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(fs::exists(path(name)), c.exists || c.opens) << c.what;
        if (fs::exists(path(name))) {
            EXPECT_EQ(fs::file_size(path(name)), c.sizeAfter) << c.what;
        }
    }
}

TEST_F(FileTest, OpenFailures) {
    writeFile("plain", "x");
    fs::create_directory(path("sub"));
    struct Case {
        const char* what;
        std::string path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    const Case cases[] = {
        {"missing directory", path("nodir/file"), GENERIC_READ, OPEN_EXISTING,
         ERROR_PATH_NOT_FOUND},
        {"creating in a missing directory", path("nodir/file"), GENERIC_WRITE, CREATE_NEW,
         ERROR_PATH_NOT_FOUND},
        {"file used as a directory", path("plain/x"), GENERIC_READ, OPEN_EXISTING,
         ERROR_PATH_NOT_FOUND},
        {"directory", path("sub"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"not code page 932", path("bad\x82"), GENERIC_READ, OPEN_ALWAYS, ERROR_INVALID_NAME},
        {"empty path", "", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"unknown disposition", path("plain"), GENERIC_READ, 6, ERROR_INVALID_PARAMETER},
        {"zero disposition", path("plain"), GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
        {"truncate without write access", path("plain"), GENERIC_READ, TRUNCATE_EXISTING,
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open(c.path, c.access, c.disposition), INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    SetLastError(0);
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(fs::exists(path("bad\x82")));
    EXPECT_EQ(fs::file_size(path("plain")), 1u);  // the refused truncation did nothing
}

TEST_F(FileTest, ReadWriteSeekAndSize) {
    HANDLE h = open(path("data"), GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 99;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 10u);
    EXPECT_EQ(high, 0u);

    struct Seek {
        LONG distance;
        DWORD method;
        DWORD position;
    };
    const Seek seeks[] = {{3, FILE_BEGIN, 3}, {2, FILE_CURRENT, 5}, {-2, FILE_CURRENT, 3},
                          {-1, FILE_END, 9},  {0, FILE_END, 10},    {0, FILE_BEGIN, 0}};
    for (const auto& s : seeks) {
        EXPECT_EQ(SetFilePointer(h, s.distance, nullptr, s.method), s.position);
    }
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h, buffer, 4, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "0123");

    // A negative target is refused and the pointer stays where it was.
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 4u);
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Reading at the end succeeds with nothing; a short read returns what there is.
    SetFilePointer(h, 8, nullptr, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "89");
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);

    // Writing past the end leaves a zero gap; SetEndOfFile cuts at the pointer.
    SetFilePointer(h, 12, nullptr, FILE_BEGIN);
    ASSERT_TRUE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetFileSize(h, nullptr), 13u);
    SetFilePointer(h, 10, nullptr, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(h, buffer, 3, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), std::string("\0\0x", 3));
    SetFilePointer(h, 4, nullptr, FILE_BEGIN);
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 4u);
    EXPECT_TRUE(FlushFileBuffers(h));

    // Positions beyond 4 GiB need the high half (nothing is written there).
    LONG hi = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &hi, FILE_BEGIN), 16u);
    EXPECT_EQ(hi, 1);
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetFileSize(h, nullptr), 4u);
}

TEST_F(FileTest, AccessRightsAndHandles) {
    writeFile("r", "abc");
    HANDLE reader = open(path("r"), GENERIC_READ, OPEN_EXISTING);
    HANDLE writer = open(path("r"), GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char buffer[4];
    DWORD n = 5;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reader, "z", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    SetLastError(0);
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetLastError(0);
    EXPECT_FALSE(ReadFile(writer, buffer, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetLastError(0);
    EXPECT_FALSE(ReadFile(reader, buffer, 1, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A closed handle, a made-up handle and a closed-twice handle are refused.
    HANDLE h = CreateFileA(path("r").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(CloseHandle(h));
    for (HANDLE bad : {h, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(ReadFile(bad, buffer, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
    }
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileTest, AttributesAndDelete) {
    writeFile("plain", "x");
    fs::create_directory(path("sub"));
    HANDLE h = open(path("ro"), GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);

    EXPECT_EQ(GetFileAttributesA(path("plain").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA(path("sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(path("ro").c_str()) & FILE_ATTRIBUTE_READONLY,
              FILE_ATTRIBUTE_READONLY);
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA(path("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    struct Case {
        const char* what;
        std::string name;
        DWORD error;
    };
    const Case refused[] = {
        {"missing file", path("missing"), ERROR_FILE_NOT_FOUND},
        {"missing directory", path("nodir/x"), ERROR_PATH_NOT_FOUND},
        {"directory", path("sub"), ERROR_ACCESS_DENIED},
        {"read-only file", path("ro"), ERROR_ACCESS_DENIED},
    };
    for (const auto& c : refused) {
        SetLastError(0);
        EXPECT_FALSE(DeleteFileA(c.name.c_str())) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_TRUE(DeleteFileA(path("plain").c_str()));
    EXPECT_FALSE(fs::exists(path("plain")));
}

// Code page 932 names become the same characters in UTF-8 on disk and back.
TEST_F(FileTest, ShiftJisNamesAreUtf8OnDisk) {
    struct Case {
        std::string sjis;
        std::string utf8;
    };
    const Case cases[] = {
        {"\x95\x5c.txt", "\xe8\xa1\xa8.txt"},      // 表: trail byte 0x5C
        {"\xb6\xc5", "\xef\xbd\xb6\xef\xbe\x85"},  // half-width ｶﾅ
        {"\x8e\xab\x8f\x91\x81\x60", "\xe8\xbe\x9e\xe6\x9b\xb8\xef\xbd\x9e"},  // 辞書～
    };
    for (const auto& c : cases) {
        HANDLE h = open(path(c.sjis), GENERIC_WRITE, CREATE_NEW);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.utf8;
        EXPECT_TRUE(fs::exists(path(c.utf8))) << c.utf8;
        EXPECT_EQ(GetFileAttributesA(path(c.sjis).c_str()), FILE_ATTRIBUTE_NORMAL) << c.utf8;
        EXPECT_TRUE(DeleteFileA(path(c.sjis).c_str())) << c.utf8;
        EXPECT_FALSE(fs::exists(path(c.utf8))) << c.utf8;
    }
}

TEST(FullPathName, FoldsAbsolutePaths) {
    struct Case {
        const char* path;
        const char* full;
        const char* filePart;  // null: none
    };
    const Case cases[] = {
        {"/a/b/../c", "/a/c", "c"},
        {"/a/./b//c.txt", "/a/b/c.txt", "c.txt"},
        {"/a/b/", "/a/b/", nullptr},
        {"/..", "/", nullptr},
        {"/a/../../b", "/b", "b"},
        {"/", "/", nullptr},
        {"/a\\b", "/a\\b", "a\\b"},                          // backslash is part of a name
        {"/\x95\x5c/../\x8e\xab", "/\x8e\xab", "\x8e\xab"},  // double-byte names
    };
    for (const auto& c : cases) {
        char buffer[64];
        LPSTR filePart = buffer;
        DWORD n = GetFullPathNameA(c.path, sizeof buffer, buffer, &filePart);
        EXPECT_EQ(n, strlen(c.full)) << c.path;
        EXPECT_STREQ(buffer, c.full) << c.path;
        if (c.filePart == nullptr) {
            EXPECT_EQ(filePart, nullptr) << c.path;
        } else {
            ASSERT_NE(filePart, nullptr) << c.path;
            EXPECT_STREQ(filePart, c.filePart) << c.path;
        }
    }
}

TEST(FullPathName, BufferSizeProtocol) {
    const char* path = "/x/yz";  // 5 characters
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetFullPathNameA(path, 0, nullptr, nullptr), 6u);  // size with the terminator
    EXPECT_EQ(GetFullPathNameA(path, 5, buffer, nullptr), 6u);
    EXPECT_EQ(buffer[0], '#');  // nothing written when it does not fit
    EXPECT_EQ(GetFullPathNameA(path, 6, buffer, nullptr), 5u);
    EXPECT_STREQ(buffer, "/x/yz");
    EXPECT_EQ(buffer[6], '#');

    struct Case {
        const char* path;
        DWORD size;
        char* buffer;
        DWORD error;
    };
    const Case bad[] = {
        {nullptr, sizeof buffer, buffer, ERROR_INVALID_PARAMETER},
        {"", sizeof buffer, buffer, ERROR_INVALID_NAME},
        {"/a", sizeof buffer, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : bad) {
        SetLastError(0);
        EXPECT_EQ(GetFullPathNameA(c.path, c.size, c.buffer, nullptr), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// Relative paths are made absolute against the current directory, whose UTF-8 name is given
// back in code page 932; a directory whose name has no code page 932 form is an error.
TEST_F(FileTest, FullPathOfRelativeNames) {
    const std::string sjisDir = "\x8e\xab\x8f\x91";  // 辞書
    fs::create_directory(path("\xe8\xbe\x9e\xe6\x9b\xb8"));
    fs::create_directory(path("caf\xc3\xa9"));  // café: é has no code
    const fs::path saved = fs::current_path();

    fs::current_path(path("\xe8\xbe\x9e\xe6\x9b\xb8"));
    char buffer[512];
    LPSTR filePart = nullptr;
    DWORD n = GetFullPathNameA("x/../a.txt", sizeof buffer, buffer, &filePart);
    std::string expected = path(sjisDir) + "/a.txt";
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_STREQ(filePart, "a.txt");
    EXPECT_EQ(GetFullPathNameA(".", sizeof buffer, buffer, nullptr), path(sjisDir).size());

    fs::current_path(path("caf\xc3\xa9"));
    SetLastError(0);
    EXPECT_EQ(GetFullPathNameA("a.txt", sizeof buffer, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    fs::current_path(saved);
}

}  // namespace

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FileTest, MoveReplacesOnlyWhenAskedAndNeverADirectory) {
    writeFile("new", "new");
    writeFile("old", "old");
    fs::create_directory(path("dir"));
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        DWORD flags;
        BOOL result;
        DWORD error;
    };
    const Case kCases[] = {
        {"existing target without replace", "new", "old", 0, FALSE, ERROR_ALREADY_EXISTS},
        {"directory target", "new", "dir", MOVEFILE_REPLACE_EXISTING, FALSE, ERROR_ACCESS_DENIED},
        {"missing source", "none", "other", 0, FALSE, ERROR_FILE_NOT_FOUND},
        {"unknown flag", "new", "other", 0x2, FALSE, ERROR_INVALID_PARAMETER},
        {"replace, written through", "new", "old",
         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, TRUE, 0},
    };
    for (const Case& c : kCases) {
        SetLastError(0);
        EXPECT_EQ(MoveFileExA(path(c.from).c_str(), path(c.to).c_str(), c.flags), c.result)
            << c.what;
        if (!c.result) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        }
    }
    EXPECT_EQ(contentOf(path("old")), "new");
    EXPECT_FALSE(fs::exists(path("new")));
    EXPECT_TRUE(fs::is_directory(path("dir")));
    EXPECT_EQ(MoveFileExA(path("old").c_str(), path("fresh").c_str(), 0), TRUE);
    EXPECT_EQ(contentOf(path("fresh")), "new");
}

}  // namespace
