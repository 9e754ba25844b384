// Words in user dictionaries and the lexicon, through the exported word calls: what the file
// holds after each change, what searches find, the codes of every refusal, that a failed write
// changes nothing, and that registered words change the readings of an analysis.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvxlang/api/handle.h"
#include "kvxlang/dict/file_rewrite.h"
#include "kvxlang/dict/user_dictionary_text.h"
#include "kvxlang/kvxlang.h"
#include "lattice_test_support.h"
#include "lng_test_support.h"

namespace kvxlang::testing {
namespace {

// The header every file written here starts with; it is 24 bytes including its CR LF, which is the
// whole size of a newly created dictionary and what is left after its last word is deleted.
const char kHeader[] = "[LinguisticDictionary]\r\n";

// Reads in binary so the CR LF line ends stay as written and files can be compared byte for byte.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file with `text`, unchanged, so a test can lay down a dictionary without
// going through the word calls.
void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One search result, copied into owned strings so it outlives LNG2_freeMem on the buffer;
// comparing all three fields lets whole result vectors be checked in order.
struct Hit {
    std::string surface, reading;
    int wordClass;
    bool operator==(const Hit& o) const {
        return surface == o.surface && reading == o.reading && wordClass == o.wordClass;
    }
};

// Lets gtest print a mismatched Hit readably: surface and reading go through utf8 before printing.
std::ostream& operator<<(std::ostream& out, const Hit& h) {
    return out << utf8(h.surface) << "," << utf8(h.reading) << "," << h.wordClass;
}

// Reads `hitCount` entries from the untyped `hits` buffer as Lng2SearchHit; it must run before
// that buffer is freed, and with a count of zero it never touches the pointer.
std::vector<Hit> hitsOf(const Lng2WordRecord& record) {
    std::vector<Hit> out;
    const auto* hits = static_cast<const Lng2SearchHit*>(record.hits);
    for (uint32_t i = 0; i < record.hitCount; ++i) {
        out.push_back({hits[i].surface, hits[i].reading, hits[i].wordClass});
    }
    return out;
}

// The n-th full-width katakana (n < 85), as Shift_JIS.
std::string katakana(int n) {
    // The trail byte skips 0x7F: n = 62 gives 0x7E, n = 63 gives 0x80 and n = 84 gives 0x95, so
    // every n below 85 yields a distinct two-byte character.
    const int trail = 0x40 + n + (n >= 0x3F ? 1 : 0);  // 0x7F is no trail byte
    return {static_cast<char>(0x83), static_cast<char>(trail)};
}

// A handle over a small system dictionary and a directory for user dictionary files.
class UserWords : public ::testing::Test {
  protected:
    // The directory name joins the process id and the test name, so each test, and each concurrent
    // run, starts from an empty directory of its own; the user dictionary file itself is not
    // created here.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kvxlang_userwords_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        dictionary_ = (dir_ / "user.dic").string();
        // The system dictionary knows only 漢字, の and 。, so in "猫の漢字。" any reading for 猫 must come
        // from words the tests register.
        writeCompiledDictionary(system_.path(),
                                "漢字\tカンジ\t1\t10\t-\t0\n"
                                "の\tノ\t*\t260\t-\t800\n"
                                "。\t-\t*\t534\t-\t0\n");
        Lng2DictionarySet set{};
        set.systemPath = system_.path();
        // The handle starts with no user dictionaries; tests name the file by path or load it into
        // a slot with LNG2_changeUserDicA.
        ASSERT_EQ(LNG2_createA(&handle_, &set, 0), 0);
    }
    void TearDown() override {
        LNG2_destroy(handle_);
        std::filesystem::remove_all(dir_);
    }

    // Names the dictionary by its path and passes the class unchecked, so refusals come from the
    // library; the Shift_JIS copies must stay alive through the call.
    int32_t append(const char* surface, const char* reading, uint16_t wordClass) {
        const std::string s = sjis(surface), r = sjis(reading);
        Lng2WordRecord word{dictionary_.c_str(), s.c_str(), r.c_str(), wordClass, 0, 0, nullptr};
        return LNG2_appendWordA(handle_, &word);
    }
    // The delete key holds surface, reading and class; a word stored with another reading is not
    // found.
    int32_t remove(const char* surface, const char* reading, uint16_t wordClass) {
        const std::string s = sjis(surface), r = sjis(reading);
        Lng2WordRecord word{dictionary_.c_str(), s.c_str(), r.c_str(), wordClass, 0, 0, nullptr};
        return LNG2_deleteWordA(handle_, &word);
    }
    // An empty surface or reading becomes a null key field, which searches without that
    // constraint; an empty result must also leave `hits` null before it is freed.
    std::vector<Hit> search(const char* surface, const char* reading, uint16_t wordClass) {
        const std::string s = sjis(surface), r = sjis(reading);
        Lng2WordRecord word{dictionary_.c_str(),
                            s.empty() ? nullptr : s.c_str(),
                            r.empty() ? nullptr : r.c_str(),
                            wordClass,
                            0,
                            0,
                            nullptr};
        EXPECT_EQ(LNG2_searchWordA(handle_, &word), 0);
        std::vector<Hit> hits = hitsOf(word);
        if (hits.empty()) {
            EXPECT_EQ(word.hits, nullptr);
        }
        LNG2_freeMem(word.hits);
        return hits;
    }
    // Re-read from disk on every call, so checks see what was actually written.
    std::string file() const { return readAll(dictionary_); }
    // The expected file text: header, then each word line in the order given, in Shift_JIS with CR
    // LF.
    std::string lines(std::initializer_list<const char*> words) const {
        std::string text = kHeader;
        for (const char* w : words) text += sjis(w) + "\r\n";
        return text;
    }
    // The text goes in as Shift_JIS and the reading comes back converted to UTF-8, or empty when
    // there is no result; `divided` is passed through unchanged, null unless the caller asks for
    // divided text.
    std::string analyse(const std::string& utf8Text, Lng2DivText** divided = nullptr) {
        const std::string text = sjis(utf8Text);
        Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
        EXPECT_EQ(LNG2_analyzeA(handle_, &record, divided, 0), 0) << utf8Text;
        std::string out =
            record.result ? utf8(std::string(record.result, record.resultLength)) : "";
        LNG2_freeMem(record.result);
        return out;
    }

    std::filesystem::path dir_;
    std::string dictionary_;
    // Holds the compiled system dictionary that SetUp writes and the handle loads.
    lngtest::TempFile system_;
    // Created in SetUp and destroyed in TearDown, so each test gets a fresh handle.
    LNG2_HANDLE handle_ = nullptr;
};

TEST_F(UserWords, RegisteringWritesTheFileAndSearchesFindTheWord) {
    ASSERT_EQ(append("書く", "カク", 11), 0);
    // A stored word is one line of surface, reading and class, separated by commas.
    EXPECT_EQ(file(), lines({"書く,カク,11"}));
    const Hit kaku{sjis("書く"), sjis("カク"), 11};
    struct Case {
        const char *surface, *reading;
        uint16_t wordClass;
        std::vector<Hit> hits;
    };
    const Case kCases[] = {
        {"書", "", 0, {kaku}},     // the key is a prefix of the stem
        {"書く", "", 0, {kaku}},   // the rest of the key is the word's ending
        {"書く", "", 11, {kaku}},  // the same with the class
        {"書け", "", 0, {}},       // another ending
        {"書くく", "", 0, {}},     // more than the ending
        {"", "カク", 0, {kaku}},   // reading alone, with its ending
        {"", "か", 0, {kaku}},     // a hiragana key reading is normalised
        {"書", "キ", 0, {}},       // the reading does not match
        {"書く", "カク", 12, {}},  // another class
        {"", "", 0, {kaku}},       // everything
        {"ａ", "エー", 17, {}},    // an unusable key finds nothing, with success
    };
    // Every case searches the same one-word file; the trace names the key of a failing case.
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.surface) + "/" + c.reading + "/" + std::to_string(c.wordClass));
        EXPECT_EQ(search(c.surface, c.reading, c.wordClass), c.hits);
    }
}

TEST_F(UserWords, EntriesAreKeptInSurfaceOrderWithNewWordsFirstInTheirGroup) {
    const char* kWords[][2] = {{"東京", "トーキョー"},
                               {"東", "ヒガシ"},
                               {"東京都", "トーキョート"},
                               {"あ", "ア"},
                               {"東京", "ヒガシキョー"}};
    for (const auto& w : kWords) ASSERT_EQ(append(w[0], w[1], 1), 0) << utf8(sjis(w[0]));
    // 東京,ヒガシキョー was added last, yet it comes before 東京,トーキョー, and あ, added fourth, comes first.
    EXPECT_EQ(file(), lines({"あ,ア,1", "東,ヒガシ,1", "東京,ヒガシキョー,1", "東京,トーキョー,1",
                             "東京都,トーキョート,1"}));
    // Endings are written back: surface in hiragana, reading in katakana.
    ASSERT_EQ(append("勉強スル", "ベンキョースル", 13), 0);
    ASSERT_EQ(append("高い", "たかい", 14), 0);
    // The new lines are searched for rather than matched whole, so their place in the order is not
    // fixed by this check.
    const std::string text = file();
    EXPECT_NE(text.find(sjis("勉強する,ベンキョースル,13\r\n")), std::string::npos);
    EXPECT_NE(text.find(sjis("高い,タカイ,14\r\n")), std::string::npos);
}

TEST_F(UserWords, EachRefusalHasItsCodeAndLeavesTheFileAlone) {
    ASSERT_EQ(append("東京", "トーキョー", 1), 0);
    const std::string before = file();
    struct Case {
        const char* name;
        int32_t code;
    };
    // Each call runs while the array is built, in order, and each is refused, so every one meets
    // the file that holds 東京 alone.
    const Case kCases[] = {
        {"same word again", append("東京", "トーキョー", 1)},
        {"class 0", append("東京", "トーキョー", 0)},
        {"class 17", append("東京", "トーキョー", 17)},
        {"no surface", append("", "トーキョー", 1)},
        {"reading with a bad accent", append("京", "’キョー", 1)},
        {"verb without its ending", append("書", "カ", 11)},
        {"delete a word never stored", remove("大阪", "オーサカ", 1)},
        {"delete with another reading", remove("東京", "ヒガシキョー", 1)},
    };
    // Matched to kCases by index: a new case needs its code at the same position.
    const int32_t kExpected[] = {LNG2RET_ALREADYREG,  LNG2RET_KIND,      LNG2RET_KIND,
                                 LNG2RET_WRITESTRLEN, LNG2RET_ACCENTTOP, LNG2RET_READSTRFORM,
                                 LNG2RET_NOTFOUND,    LNG2RET_NOTFOUND};
    for (size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_EQ(kCases[i].code, kExpected[i]) << kCases[i].name;
    }
    EXPECT_EQ(file(), before);
    // Deleting the only word leaves the header alone; deleting it again finds nothing.
    EXPECT_EQ(remove("東京", "トーキョー", 1), 0);
    EXPECT_EQ(file(), kHeader);
    EXPECT_EQ(remove("東京", "トーキョー", 1), LNG2RET_NOTFOUND);
}

TEST_F(UserWords, AWriteThatFailsChangesNeitherTheFileNorTheWords) {
    ASSERT_EQ(append("東京", "トーキョー", 1), 0);
    const std::string before = file();
    // A directory in the place of the temporary file makes every rewrite fail.
    std::filesystem::create_directory(temporaryFileNameOf(dictionary_));
    EXPECT_EQ(append("大阪", "オーサカ", 1), LNG2RET_WRITEFILE);
    EXPECT_EQ(remove("東京", "トーキョー", 1), LNG2RET_WRITEFILE);
    EXPECT_EQ(file(), before);
    // The words in memory are unchanged as well: the refused append and delete left no
    // half-applied change.
    EXPECT_EQ(search("", "", 0), (std::vector<Hit>{{sjis("東京"), sjis("トーキョー"), 1}}));
    // The directory is removed so that in the next step only the read-only file causes the
    // failure.
    std::filesystem::remove(temporaryFileNameOf(dictionary_));
    // A read-only file is not replaced either.
    std::filesystem::permissions(dictionary_, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
    EXPECT_EQ(append("大阪", "オーサカ", 1), LNG2RET_WRITEFILE);
    EXPECT_EQ(file(), before);
    // Once write permission is given back the same append succeeds, so the earlier refusal came
    // from the permission alone.
    std::filesystem::permissions(dictionary_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(append("大阪", "オーサカ", 1), 0);
    EXPECT_EQ(file(), lines({"大阪,オーサカ,1", "東京,トーキョー,1"}));
}

TEST_F(UserWords, DamagedSharedWordsAreNeverWrittenBackAndAnInterruptedChangeIsRepaired) {
    ASSERT_EQ(append("東京", "トーキョー", 1), 0);
    Lng2DictionarySet set{};
    set.userPath[0] = dictionary_.c_str();
    // Loading the file into slot 1 makes the handle hold its entries, so changes made by path go
    // through this shared copy.
    ASSERT_EQ(LNG2_changeUserDicA(handle_, &set), 0);
    UserDictionaryRef held = handle_->userDictionaries.slot(1);
    ASSERT_TRUE(held);
    auto* area = const_cast<uint8_t*>(held->entries());
    // Steps back from the entry area to the start of the shared section, where the used size and
    // the changing mark lie at fixed offsets.
    uint8_t* view = area - kUserEntryAreaOffset;
    const std::string before = file();

    // Entries another process left damaged: refused, and the file keeps its words.
    area[0] = 0xFF;
    EXPECT_EQ(append("大阪", "オーサカ", 1), LNG2RET_INVALUSERDIC);
    EXPECT_EQ(remove("東京", "トーキョー", 1), LNG2RET_INVALUSERDIC);
    // A used size larger than the whole entry area is refused the same way.
    writeUsedSize(view, kUserEntryAreaBytes + 1);
    EXPECT_EQ(append("大阪", "オーサカ", 1), LNG2RET_INVALUSERDIC);
    EXPECT_EQ(file(), before);

    // The same damage left by a writer that ended mid-change is repaired from the file.
    view[kUserChangingMarkOffset] = 1;
    // With the changing mark set, the damaged entries are reloaded from the file: the search sees
    // 東京 again and the mark is cleared.
    EXPECT_EQ(search("", "", 0), (std::vector<Hit>{{sjis("東京"), sjis("トーキョー"), 1}}));
    EXPECT_EQ(view[kUserChangingMarkOffset], 0);
    EXPECT_EQ(append("大阪", "オーサカ", 1), 0);
    EXPECT_EQ(file(), lines({"大阪,オーサカ,1", "東京,トーキョー,1"}));
}

TEST_F(UserWords, ADictionaryFullOfWordsRefusesOneMore) {
    // 3,236 words of 324 bytes fill the area to within 108 bytes.
    std::string text = kHeader;
    std::string base;
    // The surface is 125 two-byte characters plus two katakana, 254 bytes in all, and the reading
    // is 32 characters, 64 bytes.
    for (int i = 0; i < 125; ++i) base += sjis("亜");
    const std::string reading = [] {
        std::string r;
        for (int i = 0; i < 32; ++i) r += sjis("ア");
        return r;
    }();
    for (int i = 0; i < 3236; ++i) {
        // i / 60 never goes above 53 for i below 3,236, so every surface is distinct and uses a
        // valid katakana.
        const std::string surface = base + katakana(i / 60) + katakana(i % 60);
        text += surface + "," + reading + ",1\r\n";
    }
    writeAll(dictionary_, text);
    // 東京 takes part of the 108 bytes still free.
    EXPECT_EQ(append("東京", "トーキョー", 1), 0) << "a short word still fits";
    // A surface as long as the filler words no longer fits in what is left after 東京.
    std::string longSurface = base + sjis("ンン");
    Lng2WordRecord word{
        dictionary_.c_str(), longSurface.c_str(), reading.c_str(), 1, 0, 0, nullptr};
    EXPECT_EQ(LNG2_appendWordA(handle_, &word), LNG2RET_LARGEDIC);
}

TEST_F(UserWords, CreatedDictionaryHoldsTheHeaderAlone) {
    Lng2WordRecord empty{dictionary_.c_str(), nullptr, nullptr, 0, 0, 0, nullptr};
    // A record with neither surface nor reading succeeds and creates a file that holds only the
    // header.
    EXPECT_EQ(LNG2_appendWordA(handle_, &empty), 0);
    EXPECT_EQ(file(), kHeader);
    EXPECT_EQ(std::filesystem::file_size(dictionary_), 24u);
}

TEST_F(UserWords, TheLexiconAddsRemovesAndSearchesItsOwnWords) {
    // Add and delete share the record building; the first field is null because the lexicon is not
    // a file.
    auto lexicon = [&](int32_t (*call)(LNG2_HANDLE, Lng2LexiconRecord*), const char* surface,
                       const char* reading, uint16_t wordClass) {
        const std::string s = sjis(surface), r = sjis(reading);
        Lng2LexiconRecord word{nullptr, s.c_str(), r.c_str(), wordClass, 0, 0, nullptr};
        return call(handle_, &word);
    };
    EXPECT_EQ(lexicon(LNG2_appendLexiconWordA, "東京", "トーキョー", 1), 0);
    EXPECT_EQ(lexicon(LNG2_appendLexiconWordA, "東京", "トーキョー", 1), LNG2RET_ALREADYREG);
    // The class is part of the key: the same surface and reading with class 2 is a new word.
    EXPECT_EQ(lexicon(LNG2_appendLexiconWordA, "東京", "トーキョー", 2), 0);
    EXPECT_EQ(lexicon(LNG2_appendLexiconWordA, "東北", "トーホク", 1), 0);
    EXPECT_EQ(lexicon(LNG2_appendLexiconWordA, "見る", "ミル", 12), 0);
    EXPECT_EQ(lexicon(LNG2_appendLexiconWordA, "京", "’キョー", 1), LNG2RET_ACCENTTOP);

    struct Case {
        const char *surface, *reading;
        uint16_t wordClass;
        std::vector<Hit> hits;
    };
    const Hit tokyo1{sjis("東京"), sjis("トーキョー"), 1};
    const Hit tokyo2{sjis("東京"), sjis("トーキョー"), 2};
    const Hit tohoku{sjis("東北"), sjis("トーホク"), 1};
    const Hit miru{sjis("見"), sjis("ミ"), 12};  // stems, as stored
    const Case kCases[] = {
        {"東", "", 0, {tokyo1, tokyo2, tohoku}},
        {"東", "トーキ", 0, {tokyo1, tokyo2}},
        {"東", "", 2, {tokyo2}},
        {"", "", 0, {miru, tokyo1, tokyo2, tohoku}},  // bytewise order
        {"見る", "", 12, {miru}},
        {"西", "", 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.surface) + "/" + c.reading);
        const std::string s = sjis(c.surface), r = sjis(c.reading);
        Lng2LexiconRecord key{nullptr,
                              s.empty() ? nullptr : s.c_str(),
                              r.empty() ? nullptr : r.c_str(),
                              c.wordClass,
                              0,
                              0,
                              nullptr};
        ASSERT_EQ(LNG2_searchLexiconWordA(handle_, &key), 0);
        EXPECT_EQ(hitsOf(key), c.hits);
        LNG2_freeMem(key.hits);
    }
    // Class 17 is refused even by a search.
    Lng2LexiconRecord bad{nullptr, "abc", nullptr, 17, 0, 0, nullptr};
    EXPECT_EQ(LNG2_searchLexiconWordA(handle_, &bad), LNG2RET_KIND);

    EXPECT_EQ(lexicon(LNG2_deleteLexiconWordA, "東京", "トーキョー", 1), 0);
    EXPECT_EQ(lexicon(LNG2_deleteLexiconWordA, "東京", "トーキョー", 1), LNG2RET_NOTFOUND);
}

TEST_F(UserWords, TheLexiconGrowsPastItsFirstRoom) {
    // i / 60 reaches at most 83, below 85, so all 5000 surfaces are distinct.
    for (int i = 0; i < 5000; ++i) {
        const std::string surface = sjis("語") + katakana(i / 60) + katakana(i % 60);
        Lng2LexiconRecord word{nullptr, surface.c_str(), nullptr, 1, 0, 0, nullptr};
        ASSERT_EQ(LNG2_appendLexiconWordA(handle_, &word), 0) << i;
    }
    // Exactly 5000 entries shows that none were lost as the lexicon grew.
    EXPECT_EQ(handle_->lexicon.size(), 5000u);
}

TEST_F(UserWords, RegisteredWordsChangeTheReading) {
    EXPECT_EQ(analyse("猫の漢字。").find("ネコ"), std::string::npos);
    ASSERT_EQ(append("猫", "ネコ", 1), 0);
    // A word of a dictionary the handle holds is read at once; one named by path is not.
    EXPECT_EQ(analyse("猫の漢字。").find("ネコ"), std::string::npos);
    Lng2DictionarySet set{};
    set.userPath[0] = dictionary_.c_str();
    // Loading the file into slot 1 makes 猫 visible to the next analysis.
    ASSERT_EQ(LNG2_changeUserDicA(handle_, &set), 0);
    EXPECT_NE(analyse("猫の漢字。").find("ネコ"), std::string::npos);
    // A change through the slot is seen by the next analysis.
    const std::string s = sjis("漢字"), r = sjis("オトコジ");
    // A path pointer of value 1 names slot 1, the dictionary loaded above, rather than a file.
    Lng2WordRecord word{reinterpret_cast<const char*>(1), s.c_str(), r.c_str(), 1, 0, 0, nullptr};
    ASSERT_EQ(LNG2_appendWordA(handle_, &word), 0);
    EXPECT_NE(analyse("猫の漢字。").find("オトコジ"), std::string::npos);
    // The same record deletes the word, and the next analysis no longer reads it.
    ASSERT_EQ(LNG2_deleteWordA(handle_, &word), 0);
    EXPECT_EQ(analyse("猫の漢字。").find("オトコジ"), std::string::npos);
}

// Lookups during one analysis go through the entries grouped by first character: words that
// share one, words of other first characters and a word longer than another are each found
// wherever the text holds them.
TEST_F(UserWords, WordsOfEveryFirstCharacterAreFoundAtEveryPlace) {
    ASSERT_EQ(append("猫", "ネコ", 1), 0);
    ASSERT_EQ(append("猫舌", "ネコジタ", 1), 0);
    ASSERT_EQ(append("犬", "イヌ", 1), 0);
    // Fifty more words starting with 猫, all read ア, crowd the group that 猫 and 猫舌 share; the
    // katakana goes back to UTF-8 because append converts its arguments with sjis.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(append(("猫" + utf8(katakana(i))).c_str(), "ア", 1), 0);
    Lng2DictionarySet set{};
    set.userPath[0] = dictionary_.c_str();
    ASSERT_EQ(LNG2_changeUserDicA(handle_, &set), 0);
    const std::string reading = analyse("猫舌の犬の猫。犬の猫舌。");
    // The morae alone: phrasing is not what this is about.
    std::string morae;
    for (size_t i = 0; i < reading.size();) {
        // Katakana take three bytes in UTF-8 with a lead byte of at least 0xE0; anything else is
        // stepped over one byte at a time.
        const size_t n = static_cast<unsigned char>(reading[i]) >= 0xE0 ? 3 : 1;
        const std::string ch = reading.substr(i, n);
        // Three-byte sequences compare in code point order, so this keeps only characters from ァ
        // to ヶ and drops phrase marks and punctuation.
        if (n == 3 && ch >= "ァ" && ch <= "ヶ") morae += ch;
        i += n;
    }
    // 猫舌 must be read whole as ネコジタ wherever it stands, 猫 alone as ネコ and 犬 as イヌ, with none of
    // the fifty ア words taking their place.
    EXPECT_EQ(morae, "ネコジタノイヌノネコイヌノネコジタ") << reading;
}

TEST_F(UserWords, LexiconWordsAreReadWhenDividedTextIsAskedFor) {
    const std::string s = sjis("猫"), r = sjis("ネコ");
    Lng2LexiconRecord word{nullptr, s.c_str(), r.c_str(), 1, 0, 0, nullptr};
    ASSERT_EQ(LNG2_appendLexiconWordA(handle_, &word), 0);
    // Without a request for divided text the lexicon word is not used.
    EXPECT_EQ(analyse("猫の漢字。").find("ネコ"), std::string::npos);
    Lng2DivText* divided = nullptr;
    EXPECT_NE(analyse("猫の漢字。", &divided).find("ネコ"), std::string::npos);
    // The divided text is the caller's to free.
    LNG2_freeDivTextA(divided);
}

}  // namespace
}  // namespace kvxlang::testing
