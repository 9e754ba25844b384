// In-text tags as the analysis reads them in a normalised unit: a tag that passes every test of
// its kind becomes a command, a mark or a fixed reading; anything else is ordinary text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvxlang {

// Tag codes; the character classifier hands them on as classes 101..115.
enum TagCode : uint16_t {
    kTagPronunciation = 101,
    kTagDigitByDigit = 102,
    kTagAsNumber = 103,
    kTagMaleVoice = 104,
    kTagFemaleVoice = 105,
    kTagSpeed = 106,
    kTagVolume = 107,
    kTagVoiceQuality = 108,
    kTagIntonation = 109,
    kTagNoPause = 111,
    kTagSpeedTable = 112,
    kTagRuby = 113,
    kTagFixedSound = 114,
    kTagPitch = 115,
};

// Where a tag stands in the unit and what it holds; positions and lengths count two-byte
// characters of the unit text.
struct InTextTag {
    uint16_t code = 0;
    uint16_t value = 0;      // commands: the tag's value
    uint32_t length = 0;     // the whole tag from "＜" to "＞"
    uint32_t textStart = 0;  // ruby, pronunciation: the text part; digit tags: the items
    uint32_t textLength = 0;
    uint32_t readingStart = 0;  // ruby, pronunciation: the reading part
    uint32_t readingLength = 0;
};

// Limits of the parts of a tag.
constexpr uint32_t kMaxTagTextChars = 126;
constexpr uint32_t kMaxRubyReadingChars = 32;
constexpr uint32_t kMaxDigitItems = 24;

// How strictly a tag is tested: the unit scanner keeps tags whole and lets any single digit
// stand as a one-digit value; the analysis tests every value and part.
enum class TagCheck { kAnalysis, kScanner };

// Reads the tag that begins with the "＜" at character `at` of the unit text (`chars` two-byte
// characters). `unitEnds` is the unit-end selection: a no-pause tag counts only before a
// punctuation mark that ends units. Checks the syntax, the value ranges and the characters of
// each part; false when the text there is no tag.
bool readInTextTag(const char* unit, size_t chars, size_t at, uint32_t unitEnds, InTextTag* out,
                   TagCheck check = TagCheck::kAnalysis);

// True for the tags that become commands (voice settings and fixed sounds).
bool isCommandTag(uint16_t code);

}  // namespace kvxlang
