// Helpers for the system dictionary tests: raw file images laid out byte by byte (for the cases
// that the compiler never writes) and images built from entries through the encoder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kvxlang/dict/linguistic_tables.h"
#include "kvxlang/dict/system_dictionary_format.h"
#include "kvxlang/dict/system_dictionary_writer.h"
#include "tests/kvxlang/phonetic_test_support.h"

namespace kvxlang {
namespace testing {

// Double-byte codes of a UTF-8 text.
inline std::vector<uint16_t> codes(const char* utf8Text) {
    const std::string s = sjis(utf8Text);
    std::vector<uint16_t> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<uint16_t>((static_cast<uint8_t>(s[i]) << 8) |
                                            static_cast<uint8_t>(s[i + 1])));
    return out;
}

// A file image with hand-written blocks and fixed-expression section.
struct RawImage {
    std::map<uint16_t, std::vector<uint8_t>> blocks;  // by first character
    std::vector<uint8_t> fixedSection;
    bool bigEndian = false;
    bool stamp = false;

    std::vector<uint8_t> build() const {
        std::vector<uint8_t> image(sysdic::kHeaderSize + sysdic::kIndexSize, 0);
        size_t next = 0;
        auto fill = [&](size_t upTo) {
            for (; next <= upTo; ++next)
                sysdic::storeBigEndian32(image.data() + sysdic::kHeaderSize + next * 4,
                                         static_cast<uint32_t>(image.size()));
        };
        for (const auto& [character, bytes] : blocks) {
            fill(static_cast<size_t>(sysdic::firstCharacterSlot(character)));
            image.insert(image.end(), bytes.begin(), bytes.end());
        }
        fill(sysdic::kIndexSlotCount - 1);
        const uint32_t fixedOffset = static_cast<uint32_t>(image.size());
        image.insert(image.end(), fixedSection.begin(), fixedSection.end());
        auto put = [&](size_t at, uint32_t v) {
            if (bigEndian)
                sysdic::storeBigEndian32(image.data() + at, v);
            else
                sysdic::storeLittleEndian32(image.data() + at, v);
        };
        if (bigEndian) image[sysdic::kByteOrderByte] = sysdic::kBigEndianBit;
        put(sysdic::kIndexOffsetField, sysdic::kHeaderSize);
        put(sysdic::kFixedSectionOffsetField, fixedOffset);
        put(sysdic::kFixedSectionLengthField, static_cast<uint32_t>(fixedSection.size()));
        if (stamp) {
            std::copy(sysdic::kStampMagic, sysdic::kStampMagic + 4, image.begin() + 8);
            sysdic::storeLittleEndian32(image.data() + sysdic::kStampVersionOffset,
                                        sysdic::kFormatVersion);
            sysdic::storeLittleEndian32(image.data() + sysdic::kStampChecksumOffset,
                                        linguisticTablesChecksum());
        }
        return image;
    }
};

// An entry for the encoder: surface and reading in UTF-8 (reading as reading codes).
inline sysdic::DictionaryEntry entry(const char* surface, std::vector<uint8_t> reading,
                                     uint16_t pos = 1, int8_t accent = 0) {
    sysdic::DictionaryEntry e;
    const std::vector<uint16_t> s = codes(surface);
    e.surfaceLength = static_cast<uint8_t>(s.size());
    std::copy(s.begin(), s.end(), e.surface);
    e.readingLength = static_cast<uint8_t>(reading.size());
    std::copy(reading.begin(), reading.end(), e.readingCodes);
    e.partOfSpeech = pos;
    e.accent = accent;
    return e;
}

// The first attribute number whose five-byte attribute has `bits` in byte 4 (and not `without`).
inline int fiveByteAttributeWith(uint8_t bits, uint8_t without = 0) {
    for (int n = 1; n <= kFiveByteAttributeCount; ++n) {
        const uint8_t flags = kFiveByteAttributes[n][4];
        if ((flags & bits) == bits && (flags & without) == 0) return n;
    }
    return 0;
}

}  // namespace testing
}  // namespace kvxlang
