/*
 * Tests SystemDictionary on images made two ways: RawImage lays out header, index, blocks and
 * fixed-expression section byte by byte, and DictionaryImageBuilder encodes entries and reports
 * the ones it leaves out. Each test attaches an image with attach(data, size) and then either
 * walks one block (hasWords picks the block, nextEntry steps to the next entry and gives 0 or -1
 * at the end, entry, entryUsable and decode read the current one) or calls candidatesAt with a
 * sink callback. The walk keeps state between calls, so decode and the tests of shared surfaces
 * and readings depend on the entries already stepped over. The later tests damage headers, index
 * slots and single bytes and expect refusal or a walk that stays inside the image.
 */
#include "kvxlang/dict/system_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "kvxlang/dict/system_dictionary_writer.h"
#include "tests/kvxlang/system_dictionary_fixture.h"

namespace kvxlang {
namespace {

using testing::codes;
using testing::entry;
using testing::RawImage;
using testing::sjis;

// surfaceLength counts two-byte characters, so 東京 with length 2 gives 4 bytes.
std::string surfaceOf(const WordRecord& r) {
    return std::string(r.surface, 2u * r.surfaceLength);
}
// Like surfaceOf, readingLength counts characters: ヒガシ with length 3 gives 6 bytes.
std::string readingOf(const WordRecord& r) {
    return std::string(r.reading, 2u * r.readingLength);
}

// All candidates at the start of `text` (the rest of the unit).
std::vector<WordRecord> candidates(SystemDictionary& d, const char* text, int32_t signMode = 1,
                                   size_t limit = SIZE_MAX) {
    // Records are copied in the order candidatesAt hands them to the sink, so callers can check
    // the block order.
    std::vector<WordRecord> out;
    std::vector<uint16_t> t = codes(text);
    // Cutting the codes shortens the unit the lookup may use: with limit 2, 東京都庁 becomes 東京, so
    // 東京都 cannot match.
    if (limit < t.size()) t.resize(limit);
    // The sink is a captureless lambda passed as a plain function, so it reaches this storage only
    // because it is static; a deque keeps its strings in place when more are pushed, so earlier
    // copies keep valid pointers.
    static std::deque<std::string> storage;  // the text the copies point to
    // Clearing here frees the text of the records returned by the previous call, so each result
    // must be used before candidates is called again.
    storage.clear();
    auto sink = [](void* context, const WordRecord& r) {
        auto* list = static_cast<std::vector<WordRecord>*>(context);
        storage.push_back(std::string(r.surface, 2u * r.surfaceLength));
        storage.push_back(std::string(r.reading, 2u * r.readingLength));
        WordRecord copy = r;
        // The surface was pushed just before the reading, so it sits second from the end.
        copy.surface = storage[storage.size() - 2].data();
        copy.reading = storage.back().data();
        list->push_back(copy);
        return true;
    };
    // The return value is not checked; a failed lookup shows up as a shorter list.
    d.candidatesAt(t.data(), t.size(), signMode, sink, &out);
    return out;
}

// ---- Entry decoding ----------------------------------------------------------------------

// Entries of the block of ア written byte by byte, each showing one rule of the format.
RawImage edgeCaseImage() {
    // Blocks are keyed by the code of their first character; that character is not written in the
    // entries themselves.
    RawImage raw;
    std::vector<uint8_t> a = {
        // ア: surface length 1 (no surface bytes), kind 1 (code 1), 16 reading codes 1..16.
        19, 1 | 1 << 5, 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
        // アイ: イ as one byte (0x43 - 0x1F); reading 0xF0 with R = 3 shares 16 codes and adds
        // 2; F two bytes; kind 6 with 0x85 (999, pattern 5); accent 7 and 0xFF; attributes
        // five #1, two #1, an ignored byte, four #1.
        15 | 3 << 6, 2 | 6 << 5, 3 | 7 << 5, 0x24, 0xF0, 17, 18, 0x12, 0x34, 0x85, 0xFF, 0x01, 0x81,
        0xA5, 0xC1,
        // アイウ: shares イ (K = 1), ウ as one byte; no reading; F = 1; kind 7 code 258; accent 2.
        7 | 1 << 6, 3 | 7 << 5, 0 | 2 << 5, 0x01, 0x26, 0x01, 0x02,
        // アム: ム (0x8380) as one byte 0x60; reading code 0 makes it unusable.
        5, 2 | 1 << 5, 1, 0x60, 0x00,
        // アム again: shares ム from the unusable entry; kind 0 (fallback code 1).
        5, 2, 1, 0x01, 0x01};
    // The five entries share one block, so their order here is the order nextEntry meets them and
    // the order of kCases below.
    raw.blocks[0x8341] = a;
    // イー: an attribute byte outside every range.
    raw.blocks[0x8343] = {6, 2 | 1 << 5, 0, 0x81, 0x5B, 0x4A};
    // ウ: the entry claims more bytes than the block has.
    raw.blocks[0x8345] = {0x3F, 1 | 1 << 5, 0, 0, 0};
    // エ: an entry of length 0 cannot be stepped over.
    raw.blocks[0x8347] = {0, 0, 0, 0};
    // No fixed section is set, so the image holds only header, index and these blocks.
    return raw;
}

// Each entry is checked through the low-level walk, including the one that decode must refuse.
TEST(SystemDictionaryEntries, DecodeEveryRuleOfTheFormat) {
    const std::vector<uint8_t> image = edgeCaseImage().build();
    SystemDictionary d;
    ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);

    struct Case {
        const char* surface;
        bool usable;
        size_t readingCodes;
        uint16_t pos;
        uint8_t recordKind;
        uint8_t accent;
        uint8_t presence;
        uint16_t frequency;
    };
    // One row per entry of the ア block, in block order; the unusable アム row keeps only its surface
    // and reading count.
    const Case kCases[] = {
        {"ア", true, 16, 1, kRecordSystem, 0, 0, 0},
        {"アイ", true, 18, 999, kRecordSystem, 255,
         kHasFrequency | kHasTwoByteAttribute | kHasCompoundPattern | kHasFourByteAttribute,
         0x1234},
        {"アイウ", true, 0, 258, kRecordSystem, 2, kHasFrequency, 1},
        {"アム", false, 1, 0, 0, 0, 0, 0},
        {"アム", true, 1, 1, kRecordSingleCharacter, 0, 0, 0},
    };
    // hasWords both tests the block and sets the walk to its first entry, so it must come before
    // the first nextEntry.
    ASSERT_TRUE(d.hasWords(0x8341));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.surface);
        // An unusable entry is still stepped onto with 0; only the end of the block or an
        // unstepable length gives -1.
        ASSERT_EQ(d.nextEntry(), 0);
        const sysdic::DictionaryEntry& e = d.entry();
        EXPECT_EQ(std::vector<uint16_t>(e.surface, e.surface + e.surfaceLength), codes(c.surface));
        EXPECT_EQ(e.readingLength, c.readingCodes);
        EXPECT_EQ(d.entryUsable(), c.usable);
        WordRecord r;
        // decode returns false exactly for the entries entryUsable rejects, so the two must agree.
        ASSERT_EQ(d.decode(&r), c.usable);
        // Nothing of an unusable entry beyond its surface and reading count is defined, so the
        // field checks stop here.
        if (!c.usable) continue;
        EXPECT_EQ(surfaceOf(r), sjis(c.surface));
        EXPECT_EQ(r.partOfSpeech, c.pos);
        EXPECT_EQ(r.recordKind, c.recordKind);
        EXPECT_EQ(r.accent, c.accent);
        EXPECT_EQ(r.presence, c.presence);
        EXPECT_EQ(r.frequency, c.frequency);
    }
    // After the five entries the block is exhausted.
    EXPECT_EQ(d.nextEntry(), -1);

    // The shared reading: codes 1..16 of the first entry, then 17 and 18, as katakana.
    ASSERT_TRUE(d.hasWords(0x8341));
    ASSERT_EQ(d.nextEntry(), 0);
    ASSERT_EQ(d.nextEntry(), 0);
    WordRecord r;
    ASSERT_TRUE(d.decode(&r));
    // Eighteen codes: sixteen taken from the first entry and two added by アイ.
    EXPECT_EQ(readingOf(r), sjis("アイウエオカキクケコサシスセソタチツ"));
    // The accent byte is stored unsigned; read as int8_t, 0xFF is -1.
    EXPECT_EQ(static_cast<int8_t>(r.accent), -1);
    EXPECT_EQ(0, std::memcmp(r.attribute5, kFiveByteAttributes[1], 5));
    EXPECT_EQ(0, std::memcmp(r.attribute2, kTwoByteAttributes[1], 2));
    EXPECT_EQ(0, std::memcmp(r.attribute4, kFourByteAttributes[1], 4));
    EXPECT_EQ(0, std::memcmp(r.compound.connection, kCompoundPatterns[5].connection, 6));
    EXPECT_EQ(r.compound.leftClass, kCompoundPatterns[5].leftClass);
    EXPECT_EQ(r.compound.rightClass, kCompoundPatterns[5].rightClass);

    // A bad attribute byte makes the entry unusable; broken lengths end the block's walk.
    ASSERT_TRUE(d.hasWords(0x8343));
    // The block's only entry is unusable because of its attribute byte, yet it is still stepped
    // onto.
    ASSERT_EQ(d.nextEntry(), 0);
    EXPECT_FALSE(d.entryUsable());
    EXPECT_EQ(d.nextEntry(), -1);
    // For ウ and エ the block exists, but its first entry cannot be stepped over, so the walk ends
    // at once.
    for (uint16_t c : {uint16_t{0x8345}, uint16_t{0x8347}}) {
        ASSERT_TRUE(d.hasWords(c));
        EXPECT_EQ(d.nextEntry(), -1);
    }
}

// One single-entry block per case checks how the kind field and the following bytes give a part of
// speech and which bytes are refused.
TEST(SystemDictionaryEntries, PartOfSpeechKindsAndAttributeBytes) {
    struct Case {
        uint8_t kind;
        std::vector<uint8_t> bytes;  // part-of-speech bytes, then attribute bytes
        bool usable;
        uint16_t pos;
    };
    // Each row gives the kind, the bytes after the fixed three, whether decode accepts the entry
    // and the expected part of speech.
    const Case kCases[] = {
        {0, {}, true, 1},      {1, {}, true, 1},
        {2, {}, true, 2},      {3, {}, true, 5},
        {4, {}, true, 6},      {5, {}, true, 8},
        {6, {0}, true, 0},     {6, {11}, true, 12},
        {6, {114}, true, 999}, {6, {0x9E}, true, 999},
        {6, {0x80}, false, 0}, {6, {0x9F}, false, 0},
        {6, {115}, false, 0},  {7, {0x03, 0x1D}, true, 797},
        {1, {0x49}, true, 1},  {1, {0x4A}, false, 0},
        {1, {0x9C}, true, 1},  {1, {0x9D}, false, 0},
        {1, {0xBF}, true, 1},  {1, {0xEF}, true, 1},
        {1, {0xF0}, false, 0}, {1, {0xC0}, false, 0},
        {1, {0x00}, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " byte "
                                          << (c.bytes.empty() ? -1 : int(c.bytes[0])));
        RawImage raw;
        // The first byte is a placeholder until the entry's full length is known.
        std::vector<uint8_t> e = {0, static_cast<uint8_t>(1 | c.kind << 5), 0};
        e.insert(e.end(), c.bytes.begin(), c.bytes.end());
        // The length byte counts the whole entry including itself: kind 6 with byte 11 makes four
        // bytes, so e[0] becomes 4.
        e[0] = static_cast<uint8_t>(e.size());
        raw.blocks[0x8341] = e;
        const std::vector<uint8_t> image = raw.build();
        SystemDictionary d;
        ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
        ASSERT_TRUE(d.hasWords(0x8341));
        ASSERT_EQ(d.nextEntry(), 0);
        WordRecord r;
        // decode's result alone tells usable from unusable here; the part of speech is compared
        // only when it succeeds.
        ASSERT_EQ(d.decode(&r), c.usable);
        if (c.usable) {
            EXPECT_EQ(r.partOfSpeech, c.pos);
        }
    }
}

// ---- Images from the encoder -------------------------------------------------------------

// Words of the block of 東 and a few more, with the attributes that candidacy looks at.
std::vector<uint8_t> wordImage(DictionaryImageOptions options = {}) {
    // The tags given to addEntry are what the builder reports for skipped entries; here none is
    // expected to be skipped.
    DictionaryImageBuilder b;
    b.addEntry(entry("東京都", {20, 73, 79, 73, 20}, 1, 4), 1);
    b.addEntry(entry("東", {27, 47, 12}, 1, 0), 2);
    // A fallback entry with accent -1 comes back from lookups as a single-character record with
    // kNoAccent.
    sysdic::DictionaryEntry fallback = entry("東", {1}, 1, -1);
    fallback.fallback = true;
    b.addEntry(fallback, 3);
    b.addEntry(entry("東京", {20, 73, 79, 73}, 1, 0), 4);
    b.addEntry(entry("東京駅", {20, 73, 79, 73, 4, 7}, 1, 5), 5);
    // This attribute makes the entry never come back as a candidate, so a lookup of 東北 finds only
    // the two 東 words.
    sysdic::DictionaryEntry hidden = entry("東北", {20, 73, 30, 8}, 1, 0);
    hidden.fiveByteAttribute = static_cast<uint8_t>(testing::fiveByteAttributeWith(0x01));
    b.addEntry(hidden, 6);
    // This attribute hides the word when candidatesAt is called with sign mode 2 but not with mode
    // 1.
    sysdic::DictionaryEntry symbol = entry("東西", {20, 73, 52, 2}, 532, 0);
    symbol.fiveByteAttribute = static_cast<uint8_t>(testing::fiveByteAttributeWith(0x04, 0x01));
    symbol.hasFrequency = true;
    symbol.frequency = 300;
    b.addEntry(symbol, 7);
    FixedExpressionWord today;
    today.surface = codes("今日");
    today.reading = codes("キョー");
    today.accent = 1;
    // The fixed expression lives in its own section; none of the word lookups below see it.
    EXPECT_TRUE(b.addFixedExpression({today}, nullptr));
    // A null list means skipped entries are not reported.
    return b.build(options, nullptr);
}

TEST(SystemDictionaryLookup, CandidatesComeBackAsWritten) {
    // If the helper gave 0, the hidden and symbol words would carry no attribute and the cases
    // below would not test hiding.
    ASSERT_NE(testing::fiveByteAttributeWith(0x01), 0);
    ASSERT_NE(testing::fiveByteAttributeWith(0x04, 0x01), 0);
    struct Case {
        const char* text;
        int32_t signMode;
        size_t unitLength;
        std::vector<const char*> surfaces;  // in block order
    };
    // The builder orders entries by surface, so 東京都, added first, comes after 東京 in the expected
    // lists.
    const Case kCases[] = {
        {"東京都庁", 1, SIZE_MAX, {"東", "東", "東京", "東京都"}},
        {"東京都庁", 1, 2, {"東", "東", "東京"}},  // 東京都 would end past the unit
        {"東京駅前", 1, SIZE_MAX, {"東", "東", "東京", "東京駅"}},
        {"東北", 1, SIZE_MAX, {"東", "東"}},  // never a candidate
        {"東西", 1, SIZE_MAX, {"東", "東", "東西"}},
        {"東西", 2, SIZE_MAX, {"東", "東"}},  // hidden while symbols are read
        {"西", 1, SIZE_MAX, {}},
        {"A", 1, SIZE_MAX, {}},
    };
    // The header's byte order must not change any result, so every case runs on both images.
    for (bool bigEndian : {false, true}) {
        DictionaryImageOptions options;
        options.bigEndianHeader = bigEndian;
        const std::vector<uint8_t> image = wordImage(options);
        SystemDictionary d;
        ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
        for (const Case& c : kCases) {
            SCOPED_TRACE(::testing::Message() << c.text << " mode " << c.signMode << " unit "
                                              << c.unitLength << " big-endian " << bigEndian);
            const std::vector<WordRecord> found = candidates(d, c.text, c.signMode, c.unitLength);
            // An assertion, not an expectation, so the loop below never indexes past either list.
            ASSERT_EQ(found.size(), c.surfaces.size());
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_EQ(surfaceOf(found[i]), sjis(c.surfaces[i]));
        }
    }

    // Every field of a word as the encoder was given it.
    const std::vector<uint8_t> image = wordImage();
    SystemDictionary d;
    ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
    const std::vector<WordRecord> found = candidates(d, "東西");
    ASSERT_EQ(found.size(), 3u);
    // Both 東 words share a surface; the order they were added in is kept, so the ordinary word
    // comes before the fallback.
    EXPECT_EQ(found[0].recordKind, kRecordSystem);  // the first 東 as added, then the fallback
    EXPECT_EQ(readingOf(found[0]), sjis("ヒガシ"));
    EXPECT_EQ(found[1].recordKind, kRecordSingleCharacter);
    EXPECT_EQ(found[1].accent, kNoAccent);
    const WordRecord& w = found[2];
    EXPECT_EQ(readingOf(w), sjis("トーザイ"));
    EXPECT_EQ(w.partOfSpeech, 532);
    EXPECT_EQ(w.surfaceLength, 2);
    EXPECT_EQ(w.readingLength, 4);
    // Only the frequency was given, so only its presence bit is set.
    EXPECT_EQ(w.presence, kHasFrequency);
    EXPECT_EQ(w.frequency, 300);
    EXPECT_EQ(w.attribute5[4] & 0x04, 0x04);
}

// findEntry looks only for one-character words of the code with the given part of speech.
TEST(SystemDictionaryLookup, FindEntryTakesOneCharacterWordsOfTheCode) {
    const std::vector<uint8_t> image = wordImage();
    SystemDictionary d;
    ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
    WordRecord r;
    ASSERT_TRUE(d.findEntry(codes("東")[0], 1, &r));
    EXPECT_EQ(readingOf(r), sjis("ヒガシ"));
    // 東西 has part of speech 532 but two characters, so no one-character word matches.
    EXPECT_FALSE(d.findEntry(codes("東")[0], 532, &r));  // 東西 has two characters
    EXPECT_FALSE(d.findEntry(codes("西")[0], 1, &r));
    // A one-byte code has no block, so the lookup fails without a walk.
    EXPECT_FALSE(d.findEntry(0x0041, 1, &r));
}

// Codes below, above or between the ranges the index covers must answer false rather than read a
// wrong slot.
TEST(SystemDictionaryLookup, CharactersOutsideTheIndexHaveNoWords) {
    const std::vector<uint8_t> image = wordImage();
    SystemDictionary d;
    ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
    for (uint16_t c : {0x0041, 0x813F, 0xA0A0, 0xDF40, 0xEF95, 0xF040, 0x817F, 0x81FD})
        EXPECT_FALSE(d.hasWords(static_cast<uint16_t>(c))) << std::hex << c;
    // A block's end is the start held in the next slot, so the last character needs two slots left
    // at the end of the index.
    EXPECT_EQ(sysdic::firstCharacterSlot(0xEF94), static_cast<int>(sysdic::kIndexSlotCount) - 2);
    // The index skips lead bytes 0xA0 to 0xDF, so the last character before the gap and the first
    // after it have adjacent slots.
    EXPECT_EQ(sysdic::firstCharacterSlot(0x9FFC) + 1, sysdic::firstCharacterSlot(0xE040));
}

// Random entries through the encoder come back from the walk field for field, in surface order;
// the characters are few so that prefixes are shared and one-byte characters are common.
TEST(SystemDictionaryEncoding, RandomEntriesRoundTrip) {
    // あ appears twice, so alphabet[0] and alphabet[1] are the same code.
    const std::vector<uint16_t> alphabet = codes("ああいアイムー東京駅都亜唖");
    // A fixed seed makes every run build the same entries, so a failure can be repeated.
    std::mt19937 random(12345);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<sysdic::DictionaryEntry> given;
    DictionaryImageBuilder b;
    for (uint32_t i = 0; i < 3000; ++i) {
        sysdic::DictionaryEntry e;
        // Three times in four a surface has 1 to 5 characters, otherwise 1 to 31, so some entries
        // grow too long for an entry.
        e.surfaceLength = static_cast<uint8_t>(1 + pick(pick(4) == 0 ? 31 : 5));
        for (size_t k = 0; k < e.surfaceLength; ++k) e.surface[k] = alphabet[pick(alphabet.size())];
        // pick(3) picks from あ, あ and い, so every surface starts with one of those two characters.
        e.surface[0] = alphabet[pick(3)];
        e.readingLength = static_cast<uint8_t>(pick(pick(4) == 0 ? 62 : 8));
        for (size_t k = 0; k < e.readingLength; ++k)
            e.readingCodes[k] = static_cast<uint8_t>(k < 20 ? 1 + k % 3 : 1 + pick(171));
        e.accent = static_cast<int8_t>(static_cast<int>(pick(256)) - 128);
        e.hasFrequency = pick(2) == 0;
        e.frequency =
            e.hasFrequency ? static_cast<uint16_t>(pick(4) == 0 ? pick(3) : pick(65536)) : 0;
        const int posChoice = static_cast<int>(pick(4));
        e.fallback = posChoice == 0;
        // Choice 0 makes a fallback word with part of speech 1, choice 1 part of speech 999, the
        // rest any value from 1 to 797.
        e.partOfSpeech = posChoice == 0   ? 1
                         : posChoice == 1 ? 999
                                          : static_cast<uint16_t>(1 + pick(797));
        // A compound pattern goes only with part of speech 999, which the builder otherwise
        // refuses.
        e.compoundPattern = posChoice == 1 ? static_cast<uint8_t>(1 + pick(30)) : 0;
        e.fiveByteAttribute = static_cast<uint8_t>(pick(74));
        e.twoByteAttribute = static_cast<uint8_t>(pick(29));
        e.fourByteAttribute = static_cast<uint8_t>(pick(48));
        given.push_back(e);
        // The tag is the index into given, so left[s.tag] below marks exactly the skipped entries.
        b.addEntry(e, i);
    }
    std::vector<SkippedEntry> skipped;
    const std::vector<uint8_t> image = b.build({}, &skipped);
    ASSERT_FALSE(skipped.empty());  // long surfaces and readings do not all fit in 63 bytes
    std::vector<bool> left(given.size(), false);
    for (const SkippedEntry& s : skipped) left[s.tag] = true;
    std::vector<sysdic::DictionaryEntry> expected;
    for (size_t i = 0; i < given.size(); ++i)
        if (!left[i]) expected.push_back(given[i]);
    // A stable sort keeps equal surfaces in the order they were added, the order the builder
    // writes them in.
    std::stable_sort(expected.begin(), expected.end(), surfaceLess);

    SystemDictionary d;
    ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
    size_t at = 0;
    // Starting at 1 walks the あ block once, then the い block.
    for (size_t k = 1; k < 3; ++k) {  // あ and い begin the surfaces
        ASSERT_TRUE(d.hasWords(alphabet[k]));
        // Every entry must be usable, so the walk compares field for field until the block ends.
        while (d.nextEntry() == 0) {
            ASSERT_LT(at, expected.size());
            ASSERT_TRUE(d.entryUsable());
            const sysdic::DictionaryEntry& e = d.entry();
            const sysdic::DictionaryEntry& x = expected[at++];
            ASSERT_EQ(std::vector<uint16_t>(e.surface, e.surface + e.surfaceLength),
                      std::vector<uint16_t>(x.surface, x.surface + x.surfaceLength));
            ASSERT_EQ(std::vector<uint8_t>(e.readingCodes, e.readingCodes + e.readingLength),
                      std::vector<uint8_t>(x.readingCodes, x.readingCodes + x.readingLength));
            EXPECT_EQ(e.accent, x.accent);
            EXPECT_EQ(e.hasFrequency, x.hasFrequency);
            EXPECT_EQ(e.frequency, x.frequency);
            EXPECT_EQ(e.fallback, x.fallback);
            EXPECT_EQ(e.partOfSpeech, x.partOfSpeech);
            EXPECT_EQ(e.compoundPattern, x.compoundPattern);
            EXPECT_EQ(e.fiveByteAttribute, x.fiveByteAttribute);
            EXPECT_EQ(e.twoByteAttribute, x.twoByteAttribute);
            EXPECT_EQ(e.fourByteAttribute, x.fourByteAttribute);
        }
    }
    // The two blocks together must hold every entry that was not skipped, no more and no fewer.
    EXPECT_EQ(at, expected.size());
}

// Each case builds an image from one entry tagged 7 and checks that an entry over a limit is
// reported and left out of the image.
TEST(SystemDictionaryEncoding, LimitsOfTheFormatAreReportedNotCorrupted) {
    struct Case {
        sysdic::DictionaryEntry entry;
        const char* reason;  // part of the reason, or null when it fits
    };
    // Thirty-two reading codes are one over the limit; thirty-one, in the first case, still fit.
    sysdic::DictionaryEntry longReading = entry("亜", std::vector<uint8_t>(32, 1));
    sysdic::DictionaryEntry full = entry("亜東京駅都亜東京駅都亜東", std::vector<uint8_t>(31, 76));
    full.accent = -5;
    full.hasFrequency = true;
    full.frequency = 40000;
    full.partOfSpeech = 700;
    full.fiveByteAttribute = 1;
    full.twoByteAttribute = 1;
    full.fourByteAttribute = 1;
    const char* const kWidest = "亜東京駅都亜東京駅都亜東京駅都亜東京駅都亜東京駅都亜東京駅都亜";
    // kWidest has 31 characters; the first is the block key and is not stored, so the remaining 30
    // take two bytes each.
    sysdic::DictionaryEntry widest = entry(kWidest, {});  // 3 + 30 * 2 = 63 bytes
    // The nonzero accent adds to the widest entry, pushing it over 63 bytes.
    sysdic::DictionaryEntry wide = entry(kWidest, {}, 1, -5);
    sysdic::DictionaryEntry code0 = entry("亜", {1}, 0);
    sysdic::DictionaryEntry compoundWithout = entry("亜", {1}, 999);
    sysdic::DictionaryEntry late = entry("亜", {1});
    // 0xEF95 is just past 0xEF94, the last character with an index slot, so a word starting with
    // it could never be found.
    late.surface[0] = 0xEF95;
    const Case kCases[] = {
        {entry("亜", std::vector<uint8_t>(31, 1)), nullptr},
        {widest, nullptr},
        {longReading, "more than 31"},
        {full, "more than 63"},
        {wide, "more than 63"},
        {code0, "outside 1..797"},
        {compoundWithout, "compound pattern"},
        {late, "never looked up"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.reason ? c.reason : "fits");
        DictionaryImageBuilder b;
        b.addEntry(c.entry, 7);
        std::vector<SkippedEntry> skipped;
        const std::vector<uint8_t> image = b.build({}, &skipped);
        // An entry that fits must leave the skipped list empty.
        if (c.reason == nullptr) {
            EXPECT_TRUE(skipped.empty());
            continue;
        }
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_EQ(skipped[0].tag, 7u);
        // Only part of the reason is compared, so the wording around it may change.
        EXPECT_NE(skipped[0].reason.find(c.reason), std::string::npos) << skipped[0].reason;
        SystemDictionary d;
        ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
        // A skipped entry leaves no words under its first character, so no damaged entry is
        // written in its place.
        EXPECT_FALSE(d.hasWords(c.entry.surface[0]));
    }
}

TEST(SystemDictionaryEncoding, SharingAndOneByteCharactersShortenEntries) {
    // あい: い (trail 0xA2 after 0xA0) takes one byte; the second entry shares あい and its
    // reading's first codes.
    DictionaryImageBuilder b;
    b.addEntry(entry("あい", {1, 2, 3, 4}), 0);
    b.addEntry(entry("あいう", {1, 2, 3, 4, 5}), 1);
    const std::vector<uint8_t> image = b.build({}, nullptr);
    // With no fixed expressions, what is left after the fixed-size header and index is only the
    // block bytes.
    const size_t blocks = image.size() - sysdic::kHeaderSize - sysdic::kIndexSize;
    // あい: 3 + 1 (い) + 4 codes; あいう: 3 + 1 (share 1) + 1 (う) + 1 (0xFC) + 1 code.
    EXPECT_EQ(blocks, 8u + 7u);
}

// ---- Fixed expressions -------------------------------------------------------------------

std::vector<uint8_t> fixedRecord(const char* surface, const char* reading, const char* accent,
                                 const char* pos, const char* nibbles) {
    // Every byte starts as a space, so fields shorter than their room are padded with spaces.
    std::vector<uint8_t> r(sysdic::kFixedRecordSize, ' ');
    auto text = [&](size_t at, const char* utf8Text) {
        const std::vector<uint16_t> cs = codes(utf8Text);
        for (size_t i = 0; i < 10; ++i) {
            // Each of the ten character places is written big-endian, either as a scrambled
            // character or as 0x2020 padding.
            const uint16_t v = i < cs.size() ? sysdic::scrambleFixedCharacter(cs[i]) : 0x2020;
            r[at + 2 * i] = static_cast<uint8_t>(v >> 8);
            r[at + 2 * i + 1] = static_cast<uint8_t>(v & 0xFF);
        }
    };
    text(0, surface);
    text(20, reading);
    // Accent, part of speech and nibbles are copied without their terminators into the
    // space-filled record, at offsets 40, 55 and 70.
    std::copy(accent, accent + std::strlen(accent), r.begin() + 40);
    std::copy(pos, pos + std::strlen(pos), r.begin() + 55);
    std::copy(nibbles, nibbles + std::strlen(nibbles), r.begin() + 70);
    // The newline at the end closes the record.
    r.back() = '\n';
    return r;
}

void appendGroup(std::vector<uint8_t>* section, const char* line,
                 const std::vector<std::vector<uint8_t>>& records) {
    // The line holds the group's record count and is followed by the records themselves.
    section->insert(section->end(), line, line + std::strlen(line));
    for (const auto& r : records) section->insert(section->end(), r.begin(), r.end());
}

// The fixed section is parsed at attach time into groups sorted by first character, each with a
// compound record made from its words.
TEST(SystemDictionaryFixedExpressions, ParsedIntoGroupsWithCompoundRecords) {
    RawImage raw;
    // Out of order on purpose (明 sorts after 今); a damaged group between them is left out.
    appendGroup(&raw.fixedSection, "1\n",
                {fixedRecord("明日", "アシタ", "  99", " 5", "0000000F")});
    // The header line and the part of speech 1x are not numbers, so this group is left out while
    // its neighbours are kept.
    appendGroup(&raw.fixedSection, "1 damaged\r\n",
                {fixedRecord("今", "イマ", "1", "1x", "00000000")});
    appendGroup(&raw.fixedSection, "2\n",
                {fixedRecord("今日", "キョー", "   1", "  1", "12345678"),
                 fixedRecord("は", "ワ", "-", "2 50", "  A  b  ")});
    // Parsing stops at this byte, so the group of 後 after it is never read and only two groups
    // come back.
    raw.fixedSection.push_back(0x1A);
    appendGroup(&raw.fixedSection, "1\n", {fixedRecord("後", "アト", "0", "1", "00000000")});
    const std::vector<uint8_t> image = raw.build();
    SystemDictionary d;
    ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);

    const std::vector<FixedExpressionGroup>& groups = d.fixedExpressions();
    ASSERT_EQ(groups.size(), 2u);
    const FixedExpressionGroup& g = groups[0];
    EXPECT_EQ(g.firstCharacter, codes("今")[0]);
    ASSERT_EQ(g.words.size(), 2u);
    EXPECT_EQ(surfaceOf(g.words[0]), sjis("今日"));
    EXPECT_EQ(readingOf(g.words[0]), sjis("キョー"));
    EXPECT_EQ(g.words[0].accent, 1);
    EXPECT_EQ(g.words[0].recordKind, kRecordFixedExpression);
    EXPECT_EQ(g.words[0].attribute2[0], 0x12);
    EXPECT_EQ(g.words[0].attribute2[1], 0x34);
    EXPECT_EQ(std::vector<uint8_t>(g.words[0].attribute4, g.words[0].attribute4 + 4),
              (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(g.words[1].accent, 0);  // "-"
    EXPECT_EQ(g.words[1].partOfSpeech, 250);
    EXPECT_EQ(g.words[1].attribute2[1], 0xA0);  // nibbles "  A  b  ": F0 = 10, V1 = 11
    EXPECT_EQ(g.words[1].attribute4[1], 0x0B);

    // The compound joins the words' surfaces and readings; its first three connection bytes and
    // left class come from the first word's part of speech and the rest and right class from the
    // last word's.
    const WordRecord& c = g.compound;
    EXPECT_EQ(c.partOfSpeech, kPosCompound);
    EXPECT_EQ(c.recordKind, kRecordFixedExpression);
    EXPECT_EQ(c.presence, kHasCompoundPattern);
    EXPECT_EQ(surfaceOf(c), sjis("今日は"));
    EXPECT_EQ(readingOf(c), sjis("キョーワ"));
    EXPECT_EQ(g.surfaceCharacters, codes("今日は"));
    EXPECT_EQ(0, std::memcmp(c.compound.connection, kPartOfSpeechTable[1].connection, 3));
    EXPECT_EQ(0, std::memcmp(c.compound.connection + 3, kPartOfSpeechTable[250].connection + 3, 3));
    EXPECT_EQ(c.compound.leftClass, kPartOfSpeechTable[1].leftClass);
    EXPECT_EQ(c.compound.rightClass, kPartOfSpeechTable[250].rightClass);

    EXPECT_EQ(surfaceOf(groups[1].words[0]), sjis("明日"));
    EXPECT_EQ(groups[1].words[0].accent, kNoAccent);  // "99"
}

TEST(SystemDictionaryFixedExpressions, SectionThatEndsEarlyKeepsWholeGroupsOnly) {
    RawImage raw;
    appendGroup(&raw.fixedSection, "1\n", {fixedRecord("今", "イマ", "1", "1", "00000000")});
    // Claims two records but holds one and a half.
    appendGroup(&raw.fixedSection, "2\n", {fixedRecord("明日", "アシタ", "0", "5", "00000000")});
    // Forty spaces are a partial second record, not enough to finish the group.
    raw.fixedSection.resize(raw.fixedSection.size() + 40, ' ');
    const std::vector<uint8_t> image = raw.build();
    SystemDictionary d;
    ASSERT_EQ(d.attach(image.data(), image.size()), SystemDictionaryStatus::kOk);
    ASSERT_EQ(d.fixedExpressions().size(), 1u);
    // The incomplete group is dropped and the whole group before it is kept; a one-word group's
    // compound has that word's surface.
    EXPECT_EQ(surfaceOf(d.fixedExpressions()[0].compound), sjis("今"));
}

TEST(SystemDictionaryFixedExpressions, TransformNeverProducesAFieldEnd) {
    // Every two-byte code is tried: lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, trail bytes 0x40 to
    // 0xFC except 0x7F.
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const uint16_t c = static_cast<uint16_t>(lead << 8 | trail);
            const uint16_t s = sysdic::scrambleFixedCharacter(c);
            // A scrambled character must never equal either value the parser treats as a field
            // end; 0x2020 is the padding fixedRecord writes.
            ASSERT_NE(s, 0x8140);
            ASSERT_NE(s, 0x2020);
            // Unscrambling must give back every code exactly, or fixed expressions would read as
            // other characters.
            ASSERT_EQ(sysdic::unscrambleFixedCharacter(s), c);
        }
    }
}

// ---- Attaching and hostile files ---------------------------------------------------------

TEST(SystemDictionaryAttach, StampDecidesWhetherTheTablesFit) {
    std::vector<uint8_t> image = wordImage();
    SystemDictionary d;
    std::string reason;
    ASSERT_EQ(d.attach(image.data(), image.size(), &reason), SystemDictionaryStatus::kOk);
    EXPECT_EQ(d.formatVersion(), sysdic::kFormatVersion);

    struct Case {
        size_t offset;
        uint8_t value;
        SystemDictionaryStatus status;
        const char* reason;
    };
    // The checksum byte and the version byte decide the result; a changed byte elsewhere in the
    // stamp is still accepted.
    const Case kCases[] = {
        {sysdic::kStampChecksumOffset, 0x5A, SystemDictionaryStatus::kTablesMismatch,
         "other linguistic tables"},
        {sysdic::kStampVersionOffset, 3, SystemDictionaryStatus::kTablesMismatch,
         "format version 2"},
        {sysdic::kStampOffset, 0x20, SystemDictionaryStatus::kOk, ""},  // someone else's bytes
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> changed = image;
        // XOR with a nonzero value always changes the byte.
        changed[c.offset] ^= c.value;
        SystemDictionary other;
        reason.clear();
        EXPECT_EQ(other.attach(changed.data(), changed.size(), &reason), c.status);
        // For the accepted case the expected reason is empty, and find of an empty string always
        // succeeds, so only the status is really checked there.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(other.attached(), c.status == SystemDictionaryStatus::kOk);
    }

    DictionaryImageOptions unstamped;
    unstamped.stamp = false;
    std::vector<uint8_t> plain = wordImage(unstamped);
    // Without a stamp, bytes 8 to 23 stay zero, and such an image attaches with format version 0.
    ASSERT_TRUE(
        std::all_of(plain.begin() + 8, plain.begin() + 24, [](uint8_t b) { return b == 0; }));
    SystemDictionary other;
    EXPECT_EQ(other.attach(plain.data(), plain.size()), SystemDictionaryStatus::kOk);
    EXPECT_EQ(other.formatVersion(), 0u);
}

TEST(SystemDictionaryAttach, BrokenLayoutsAreRefused) {
    const std::vector<uint8_t> image = wordImage();
    struct Case {
        const char* what;
        size_t keep;   // bytes kept of the image
        size_t field;  // header field to overwrite, or 0
        uint32_t value;
    };
    const Case kCases[] = {
        {"no header", 91, 0, 0},
        {"index cut short", sysdic::kHeaderSize + sysdic::kIndexSize - 1, 0, 0},
        {"index past the end", SIZE_MAX, sysdic::kIndexOffsetField, 0xFFFFFFF0u},
        {"fixed section past the end", SIZE_MAX, sysdic::kFixedSectionLengthField, 0x7FFFFFFFu},
        {"fixed section offset past the end", SIZE_MAX, sysdic::kFixedSectionOffsetField,
         0xFFFFFFFFu},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> broken(image.begin(), image.begin() + std::min(c.keep, image.size()));
        // A field of 0 means none to overwrite; the default image's header fields are stored
        // little-endian.
        if (c.field != 0) sysdic::storeLittleEndian32(broken.data() + c.field, c.value);
        SystemDictionary d;
        std::string reason;
        EXPECT_EQ(d.attach(broken.data(), broken.size(), &reason),
                  SystemDictionaryStatus::kNotADictionary);
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(d.attached());
        // A refused attach leaves the dictionary empty, so even a word that is in the bytes cannot
        // be found.
        EXPECT_FALSE(d.hasWords(codes("東")[0]));
    }
}

TEST(SystemDictionaryAttach, DamagedIndexSlotsLeaveOnlyTheirCharacterWithoutWords) {
    std::vector<uint8_t> image = wordImage();
    const uint16_t east = codes("東")[0];
    const size_t slot = static_cast<size_t>(sysdic::firstCharacterSlot(east));
    // Index slots are four-byte big-endian offsets; a block runs from its slot's value to the next
    // slot's.
    uint8_t* at = image.data() + sysdic::kHeaderSize + slot * 4;
    const uint32_t start = sysdic::loadBigEndian32(at);
    const uint32_t end = sysdic::loadBigEndian32(at + 4);
    struct Case {
        uint32_t start;
        uint32_t end;
    };
    // Reversed bounds, an end one byte past the image, and bounds near the 32-bit limit where
    // adding could overflow.
    const Case kCases[] = {{end, start},  // out of order
                           {start, static_cast<uint32_t>(image.size() + 1)},
                           {0xFFFFFFF0u, 0xFFFFFFFFu}};
    for (const Case& c : kCases) {
        std::vector<uint8_t> broken = image;
        uint8_t* p = broken.data() + sysdic::kHeaderSize + slot * 4;
        sysdic::storeBigEndian32(p, c.start);
        sysdic::storeBigEndian32(p + 4, c.end);
        SystemDictionary d;
        // A bad slot does not refuse the whole image; only the character of that slot loses its
        // words.
        ASSERT_EQ(d.attach(broken.data(), broken.size()), SystemDictionaryStatus::kOk);
        EXPECT_FALSE(d.hasWords(east));
        EXPECT_TRUE(candidates(d, "東京").empty());
    }
}

// Every byte of a small image changed in turn: whatever the damage, the walk stays inside the
// image (the sanitizer builds check that) and ends.
TEST(SystemDictionaryAttach, DamageAnywhereStaysInsideTheImage) {
    // The byte-by-byte blocks plus a fixed section give damage every part of the format to hit.
    RawImage raw = edgeCaseImage();
    appendGroup(&raw.fixedSection, "2\n",
                {fixedRecord("今日", "キョー", "1", "1", "12345678"),
                 fixedRecord("は", "ワ", "-", "250", "00000000")});
    const std::vector<uint8_t> image = raw.build();
    const size_t blockStart = sysdic::kHeaderSize + sysdic::kIndexSize;
    std::vector<size_t> places;
    for (size_t i = 0; i < sysdic::kHeaderSize; ++i) places.push_back(i);
    // The index is left out of the places; its slots are damaged by the test above.
    for (size_t i = blockStart; i < image.size(); ++i) places.push_back(i);
    // Each text is three codes; trailing zeros are still passed, since candidatesAt is always
    // given length 3.
    const uint16_t texts[][3] = {{0x8341, 0x8343, 0x8345}, {0x8343, 0x815B, 0}, {0x8345, 0, 0}};
    for (size_t place : places) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x3F}, uint8_t{0x85}}) {
            std::vector<uint8_t> broken = image;
            broken[place] = value;
            SystemDictionary d;
            // A refused image has nothing more to check, so only accepted ones are walked.
            if (d.attach(broken.data(), broken.size()) != SystemDictionaryStatus::kOk) continue;
            for (uint16_t c : {0x8341, 0x8343, 0x8345, 0x8347}) {
                d.hasWords(static_cast<uint16_t>(c));
                WordRecord r;
                // The guard stops after 64 steps, so a walk that never ended would not hang the
                // test.
                for (int guard = 0; guard < 64 && d.nextEntry() == 0; ++guard) d.decode(&r);
            }
            for (const auto& t : texts) {
                auto sink = [](void*, const WordRecord&) { return true; };
                // The sink ignores its context, so a null one is never dereferenced.
                d.candidatesAt(t, 3, 1, sink, nullptr);
            }
        }
    }
}

}  // namespace
}  // namespace kvxlang
