// Dictionary files: kernel object names, the user dictionary text, sharing of sections and
// mappings between openers, and the manager's references.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvxlang/dict/dictionary_lock.h"
#include "kvxlang/dict/dictionary_manager.h"
#include "kvxlang/dict/kernel_names.h"
#include "kvxlang/dict/user_dictionary_text.h"
#include "kvxlang/dict/word_entry.h"
#include "lng_test_support.h"

using namespace kvxlang;
using lngtest::sjis;
using lngtest::TempFile;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The words of an entry area as "surface,reading,code" in UTF-8-free form: Shift_JIS bytes.
std::vector<std::string> wordsOf(const uint8_t* area, uint32_t used) {
    std::vector<std::string> words;
    std::string text;
    EXPECT_EQ(formatUserDictionaryText(area, used, &text), 0);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        words.push_back(line);
    }
    return words;
}

TEST(KernelNames, ReplaceBackslashes) {
    struct Case {
        const char* path;
        const char* section;
        const char* lock;
    };
    const Case kCases[] = {
        {"C:\\dic\\user.dic", "C:/dic/user.dic", "C:/dic/user.dic"},
        {"\\\\server\\share\\u.dic", "//server/share/u.dic", "\\/server/share/u.dic"},
        {"/tmp/user.dic", "/tmp/user.dic", "/tmp/user.dic"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(sectionNameOf(c.path), c.section);
        EXPECT_EQ(lockNameOf(c.path), c.lock);
        EXPECT_EQ(lockMutexNameOf(lockNameOf(c.path)), std::string(c.lock) + "/LNG2mutex");
        EXPECT_NE(lockSemaphoreNameOf(lockNameOf(c.path)), sectionNameOf(c.path));
    }
    const std::string longPath(300, 'a');
    EXPECT_EQ(lockNameOf(longPath).size(), 260u);
    EXPECT_EQ(lockMutexNameOf(lockNameOf(longPath)), std::string(250, 'a') + "/LNG2mutex");
}

TEST(UserDictionaryText, ParsesWordLines) {
    const std::string header = "[LinguisticDictionary]";
    const std::string kaku = sjis("書く,カク,11");
    const std::string miru = sjis("見る,ミル,12");
    struct Case {
        const char* name;
        std::string text;
        int32_t code;
        std::vector<std::string> words;  // as written back
    };
    const Case kCases[] = {
        {"header alone", header + "\r\n", 0, {}},
        {"header alone, LF", header + "\n", 0, {}},
        {"header and end-of-file mark", header + "\r\n\x1A" + kaku + "\r\n", 0, {}},
        {"one blank line", header + "\r\n\r\n", LNG2RET_INVALUSERDIC, {}},
        {"no header", kaku + "\r\n", LNG2RET_INVALUSERDIC, {}},
        {"header without line end", header, LNG2RET_INVALUSERDIC, {}},
        {"header with trailing text", header + "x\r\n" + kaku + "\r\n", LNG2RET_INVALUSERDIC, {}},
        {"CR LF", header + "\r\n" + kaku + "\r\n" + miru + "\r\n", 0, {kaku, miru}},
        {"LF", header + "\n" + kaku + "\n" + miru + "\n", 0, {kaku, miru}},
        {"CR", header + "\r" + kaku + "\r" + miru + "\r", 0, {kaku, miru}},
        {"last line without line end", header + "\r\n" + kaku + "\r\n" + miru, 0, {kaku}},
        {"a NUL ends the text",
         header + "\r\n" + kaku + "\r\n" + std::string(1, '\0') + miru + "\r\n",
         0,
         {kaku}},
        {"half-width surface skipped",
         header + "\r\n" + "abc," + sjis("エー") + ",1\r\n" + kaku + "\r\n",
         0,
         {kaku}},
        {"full-width class", header + "\r\n" + sjis("書く,カク,１１") + "\r\n", 0, {kaku}},
        {"class above 16", header + "\r\n" + sjis("語,ゴ,17") + "\r\n" + kaku + "\r\n", 0, {kaku}},
        {"third comma", header + "\r\n" + sjis("語,ゴ,1,") + "\r\n" + kaku + "\r\n", 0, {kaku}},
        {"comma first", header + "\r\n" + sjis(",ゴ,1") + "\r\n" + kaku + "\r\n", 0, {kaku}},
        {"full-width space",
         header + "\r\n" + sjis("語　,ゴ,1") + "\r\n" + kaku + "\r\n",
         0,
         {kaku}},
        {"LF inside a CR LF file",
         header + "\r\n" + sjis("語,ゴ,1") + "\n" + kaku + "\r\n" + miru + "\r\n",
         0,
         {miru}},
        {"refused by the entry builder",
         header + "\r\n" + sjis("書け,カケ,11") + "\r\n",
         LNG2RET_INVALUSERDIC,
         {}},
        {"hiragana reading", header + "\r\n" + sjis("見る,みる,12") + "\r\n", 0, {miru}},
    };
    std::vector<uint8_t> area(4096);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        uint32_t used = 0;
        EXPECT_EQ(parseUserDictionaryText(reinterpret_cast<const uint8_t*>(c.text.data()),
                                          c.text.size(), area.data(), area.size(), &used),
                  c.code);
        if (c.code == 0) {
            EXPECT_EQ(wordsOf(area.data(), used), c.words);
        }
    }
}

TEST(UserDictionaryText, RefusesWordsThatDoNotFit) {
    const std::string text = "[LinguisticDictionary]\r\n" + sjis("書く,カク,11") + "\r\n";
    std::vector<uint8_t> area(9);  // one entry needs 10 bytes
    uint32_t used = 0;
    EXPECT_EQ(parseUserDictionaryText(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                      area.data(), area.size(), &used),
              LNG2RET_LARGEDIC);
}

// A directory of its own for the files of one test.
class DictionaryFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kvxlang_dicfiles_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(DictionaryFiles, UserDictionaryIsLoadedOnceAndSharedUntilTheLastHolderCloses) {
    const std::string file = path("user.dic");
    writeFile(file, "[LinguisticDictionary]\r\n" + sjis("書く,カク,11") + "\r\n");
    DictionaryManager manager;
    ASSERT_EQ(manager.start(), 0);
    UserDictionaryRef first;
    ASSERT_EQ(manager.openUser(file.c_str(), &first, false), 0);
    EXPECT_EQ(wordsOf(first->entries(), first->usedSize()),
              std::vector<std::string>{sjis("書く,カク,11")});

    // A second opener attaches to the section and does not read the file again, also when
    // it spells the path another way.
    writeFile(file, "[LinguisticDictionary]\r\n" + sjis("見る,ミル,12") + "\r\n");
    const std::string otherSpelling = (dir_ / "." / "user.dic").string();
    UserDictionaryRef second;
    ASSERT_EQ(manager.openUser(otherSpelling.c_str(), &second, false), 0);
    EXPECT_EQ(second->fullPath(), first->fullPath());
    EXPECT_EQ(wordsOf(second->entries(), second->usedSize()),
              std::vector<std::string>{sjis("書く,カク,11")});

    // Once every holder has gone, the next opener reads the file again.
    manager.releaseUser(&first);
    manager.releaseUser(&second);
    UserDictionaryRef third;
    ASSERT_EQ(manager.openUser(file.c_str(), &third, false), 0);
    EXPECT_EQ(wordsOf(third->entries(), third->usedSize()),
              std::vector<std::string>{sjis("見る,ミル,12")});
}

TEST_F(DictionaryFiles, UserDictionaryOpenAndCreateReportEachFailure) {
    const std::string missing = path("missing.dic");
    const std::string invalid = path("invalid.dic");
    writeFile(invalid, "not a dictionary\r\n");
    DictionaryManager manager;
    ASSERT_EQ(manager.start(), 0);
    UserDictionaryRef dictionary;
    EXPECT_EQ(manager.openUser(missing.c_str(), &dictionary, false), LNG2RET_OPENFILE);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(manager.openUser(invalid.c_str(), &dictionary, true), LNG2RET_INVALUSERDIC);
    EXPECT_EQ(readFile(invalid), "not a dictionary\r\n") << "an invalid file is never replaced";
    EXPECT_EQ(manager.openUser(path("no/such/dir.dic").c_str(), &dictionary, true),
              LNG2RET_WRITEFILE);
    const std::string tooLong = "/" + std::string(300, 'a') + ".dic";
    EXPECT_EQ(manager.openUser(tooLong.c_str(), &dictionary, true), LNG2RET_OPENFILE);
    EXPECT_FALSE(dictionary);

    // A missing dictionary is created as a file holding the header alone.
    ASSERT_EQ(manager.openUser(missing.c_str(), &dictionary, true), 0);
    EXPECT_EQ(readFile(missing), "[LinguisticDictionary]\r\n");
    EXPECT_EQ(dictionary->usedSize(), 0u);
}

TEST_F(DictionaryFiles, WritingBackKeepsTheWordsAndTheirEndings) {
    const std::string file = path("user.dic");
    const std::string text = "[LinguisticDictionary]\r\n" + sjis("勉強する,ベンキョースル,13") +
                             "\r\n" + sjis("高い,タカイ,14") + "\r\n" + sjis("鈴木,スズキ,2") +
                             "\r\n";
    writeFile(file, text);
    DictionaryManager manager;
    ASSERT_EQ(manager.start(), 0);
    UserDictionaryRef dictionary;
    ASSERT_EQ(manager.openUser(file.c_str(), &dictionary, false), 0);
    writeFile(file, "");
    EXPECT_EQ(dictionary->writeFile(), 0);
    EXPECT_EQ(readFile(file), text);
}

TEST_F(DictionaryFiles, SystemDictionaryMapsTheWholeFileReadOnly) {
    const std::string file = path("system.dic");
    writeFile(file, "system dictionary bytes");
    writeFile(path("empty.dic"), "");
    DictionaryManager manager;
    ASSERT_EQ(manager.start(), 0);
    struct Case {
        std::string path;
        int32_t code;
    };
    const Case kCases[] = {
        {path("missing.dic"), LNG2RET_OPENFILE},
        {path("empty.dic"), LNG2RET_OPENFILE},
        {dir_.string(), LNG2RET_OPENFILE},
        {"", LNG2RET_OPENFILE},
        {file, 0},
    };
    for (const Case& c : kCases) {
        SystemDictionaryRef dictionary;
        EXPECT_EQ(manager.openSystem(c.path.c_str(), &dictionary), c.code) << c.path;
        EXPECT_EQ(static_cast<bool>(dictionary), c.code == 0);
    }
    SystemDictionaryRef first, second;
    ASSERT_EQ(manager.openSystem(file.c_str(), &first), 0);
    ASSERT_EQ(manager.openSystem(file.c_str(), &second), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->view()), first->size()),
              "system dictionary bytes");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second->view()), second->size()),
              "system dictionary bytes");
}

TEST_F(DictionaryFiles, ReferencesKeepADictionaryUntilTheLastIsDropped) {
    const std::string file = path("user.dic");
    writeFile(file, lngtest::kEmptyUserDictionary);
    DictionaryManager manager;
    ASSERT_EQ(manager.start(), 0);
    UserDictionaryRef first;
    ASSERT_EQ(manager.openUser(file.c_str(), &first, false), 0);
    UserDictionaryRef copy = first;
    EXPECT_EQ(first->addRef(), 3);
    EXPECT_EQ(first->release(), 2);
    manager.releaseUser(&first);
    EXPECT_FALSE(first);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fullPath(), std::filesystem::path(file).lexically_normal().string());
}

TEST(DictionaryLock, RefusesBadSetups) {
    const std::string name = "/tmp/kvxlang_setup_" + std::to_string(getpid()) + ".dic";
    DictionaryLock lock;
    EXPECT_EQ(lock.acquire(), LNG2RET_NOMEM) << "a lock not set up is never held";
    EXPECT_EQ(lock.setup(static_cast<DictionaryLock::Mode>(1), name), LNG2RET_INVALPARAM);
    EXPECT_EQ(lock.setup(DictionaryLock::kShared, ""), LNG2RET_INVALPARAM);
    ASSERT_EQ(lock.setup(DictionaryLock::kShared, name), 0);
    EXPECT_EQ(lock.setup(DictionaryLock::kExclusive, name), LNG2RET_INVALPARAM);
    EXPECT_EQ(lock.acquire(), 0);
    EXPECT_TRUE(lock.held());
    lock.release();
    EXPECT_FALSE(lock.held());
}

}  // namespace
