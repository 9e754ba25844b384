// File mappings and named sections: views of files, view lifetime, named sections shared
// within and across processes, and the clean-up of a section when its last holder goes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32.h"

namespace {

std::string tempPath(const char* tag) {
    return "/tmp/kvx-mapping-" + std::to_string(getpid()) + "-" + tag;
}

std::string sectionName(const char* tag) {
    return "Local\\kvx-test/" + std::to_string(getpid()) + "/" + tag;
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

HANDLE openForReading(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_READONLY, nullptr);
}

// Runs this test binary again as a child that executes one of the child tests below.
int runChild(const char* test, const std::string& name) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("KVX_MAPPING_CHILD", name.c_str(), 1);
        std::string filter = std::string("--gtest_filter=MappingChild.") + test;
        execl("/proc/self/exe", "mapping_child", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* childSection() {
    return std::getenv("KVX_MAPPING_CHILD");
}

TEST(Mapping, FileViewReadsTheFileAndOutlivesItsHandles) {
    const std::string path = tempPath("file");
    writeFile(path, "wave dictionary bytes");
    HANDLE file = openForReading(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(file));  // the mapping keeps the file
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(CloseHandle(mapping));  // the view keeps the mapping
    EXPECT_EQ(std::string(view, 21), "wave dictionary bytes");
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    unlink(path.c_str());
}

TEST(Mapping, NamedFileMappingIsFoundAgainInTheProcess) {
    const std::string path = tempPath("named-file");
    writeFile(path, "abc");
    const std::string name = sectionName("file");
    HANDLE file = openForReading(path);
    HANDLE first = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(file);
    const char* view = static_cast<const char*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 3));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 3), "abc");
    UnmapViewOfFile(view);
    CloseHandle(first);
    CloseHandle(second);
    unlink(path.c_str());
}

TEST(Mapping, RefusesWhatWindowsRefuses) {
    const std::string empty = tempPath("empty");
    const std::string small = tempPath("small");
    writeFile(empty, "");
    writeFile(small, "0123456789");
    HANDLE emptyFile = openForReading(empty);
    HANDLE smallFile = openForReading(small);
    ASSERT_NE(emptyFile, INVALID_HANDLE_VALUE);
    ASSERT_NE(smallFile, INVALID_HANDLE_VALUE);

    struct Case {
        const char* what;
        HANDLE file;
        DWORD protect;
        DWORD size;
        DWORD error;
    };
    const Case kCases[] = {
        {"empty file", emptyFile, PAGE_READONLY, 0, ERROR_FILE_INVALID},
        {"read-only larger than the file", smallFile, PAGE_READONLY, 11, ERROR_NOT_ENOUGH_MEMORY},
        {"read-write over a read-only handle", smallFile, PAGE_READWRITE, 0, ERROR_ACCESS_DENIED},
        {"unknown protection", smallFile, 0x40, 0, ERROR_INVALID_PARAMETER},
        {"section of size 0", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER},
        {"handle that is not a file", reinterpret_cast<HANDLE>(0x7777770), PAGE_READONLY, 0,
         ERROR_INVALID_HANDLE},
    };
    for (const Case& c : kCases) {
        SetLastError(0);
        EXPECT_EQ(CreateFileMappingA(c.file, nullptr, c.protect, 0, c.size, nullptr), nullptr)
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }

    HANDLE mapping = CreateFileMappingA(smallFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    struct ViewCase {
        const char* what;
        DWORD access;
        DWORD offset;
        SIZE_T bytes;
        DWORD error;
    };
    const ViewCase kViews[] = {
        {"write view of a read-only mapping", FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
        {"offset off the granularity", FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
        {"view past the end", FILE_MAP_READ, 0, 11, ERROR_INVALID_PARAMETER},
        {"offset past the end", FILE_MAP_READ, 65536, 0, ERROR_INVALID_PARAMETER},
    };
    for (const ViewCase& c : kViews) {
        SetLastError(0);
        EXPECT_EQ(MapViewOfFile(mapping, c.access, 0, c.offset, c.bytes), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(mapping);
    CloseHandle(emptyFile);
    CloseHandle(smallFile);
    SetLastError(0);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, sectionName("none").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    unlink(empty.c_str());
    unlink(small.c_str());
}

// Cutting a mapped file would take pages from under the views (a read of them kills the
// process): refused while a mapping of the file is open, through any handle of the file.
TEST(Mapping, MappedFileCannotBeCut) {
    const std::string path = tempPath("cut");
    writeFile(path, "system dictionary pages");
    HANDLE reader = openForReading(path);
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(reader, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    CloseHandle(mapping);  // the view keeps the mapping open
    EXPECT_EQ(SetFilePointer(writer, 6, nullptr, FILE_BEGIN), 6u);
    SetLastError(0);
    EXPECT_FALSE(SetEndOfFile(writer));
    EXPECT_EQ(GetLastError(), ERROR_USER_MAPPED_FILE);
    EXPECT_EQ(GetFileSize(writer, nullptr), 23u);
    EXPECT_EQ(std::string(view + 18, 5), "pages");
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(SetEndOfFile(writer)) << "no mapping left";
    EXPECT_EQ(GetFileSize(writer, nullptr), 6u);
    CloseHandle(writer);
    CloseHandle(reader);
    unlink(path.c_str());
}

TEST(Mapping, NamedSectionIsSharedAndGoesWithItsLastHolder) {
    // Names are opaque: slashes, backslashes and ".." never reach the file system as a path.
    const char* kNames[] = {"plain", "C:\\dict\\user.dic", "../../etc/passwd", "a/b/../c"};
    for (const char* tag : kNames) {
        const std::string name = sectionName(tag);
        HANDLE first = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100000,
                                          name.c_str());
        ASSERT_NE(first, nullptr) << tag;
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << tag;
        char* view = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        ASSERT_NE(view, nullptr) << tag;
        EXPECT_EQ(view[99999], 0);
        std::strcpy(view, tag);
        std::strcpy(view + 65536, "second granule");

        HANDLE again =
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        HANDLE opened = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
        ASSERT_NE(opened, nullptr);
        const char* other =
            static_cast<const char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 65536, 0));
        ASSERT_NE(other, nullptr);
        EXPECT_STREQ(other, "second granule");
        UnmapViewOfFile(other);
        CloseHandle(again);
        CloseHandle(opened);
        CloseHandle(first);
        EXPECT_STREQ(view, tag) << "a view outlives the handles";
        UnmapViewOfFile(view);

        SetLastError(0);
        EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr) << tag;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
}

TEST(Mapping, NamedSectionIsSharedAcrossProcesses) {
    const std::string name = sectionName("cross");
    HANDLE section =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(section, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "from parent");

    EXPECT_EQ(runChild("ReadsAndAnswers", name), 0);
    EXPECT_STREQ(view + 1024, "from child");

    UnmapViewOfFile(view);
    CloseHandle(section);
    SetLastError(0);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << "the last holder removes the section";
}

TEST(Mapping, SectionLeftByAnEndedProcessStartsAfresh) {
    const std::string name = sectionName("abandoned");
    EXPECT_EQ(runChild("CreatesAndEndsWithoutClosing", name), 0);
    HANDLE section =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "no process holds it any more";
    const char* view = static_cast<const char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0) << "contents of the ended process are gone";
    UnmapViewOfFile(view);
    CloseHandle(section);
}

// Child halves of the cross-process tests; they run only when started by runChild.
TEST(MappingChild, ReadsAndAnswers) {
    if (!childSection()) GTEST_SKIP() << "runs as a child process only";
    HANDLE section =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, childSection());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    char* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view, "from parent");
    std::strcpy(view + 1024, "from child");
    UnmapViewOfFile(view);
    CloseHandle(section);
}

TEST(MappingChild, CreatesAndEndsWithoutClosing) {
    if (!childSection()) GTEST_SKIP() << "runs as a child process only";
    HANDLE section =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, childSection());
    ASSERT_NE(section, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "stale");
    std::fflush(nullptr);
    _exit(0);  // as if the process had crashed while holding the section
}

}  // namespace
