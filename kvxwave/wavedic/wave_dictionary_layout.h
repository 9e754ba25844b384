// The checked layout of a wave dictionary image: header checks, block bounds and the
// accessors that read tables, units and samples straight from the image.
//
// Nothing here reads outside the image: every block is checked against the image size when
// the layout is parsed (offsets and counts in 64-bit arithmetic), and every accessor checks
// its indexes. The image itself is never copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxwave/wavedic/segment_list.h"

namespace kvx::wave::wavedic {

// The checks made at open, in the order they are made.
enum class LayoutCheck {
    kPassed,
    kIdentifier,
    kByteOrder,
    kVersion,
    kLevel,
    kMethod,
    kIndexType,
    kSampleCoding,
    kBlocks,  // a block lies outside the file or its contents overrun it
};

// The standard-error line written when a check fails.
const char* layoutCheckMessage(LayoutCheck check);

class WaveDictionaryLayout {
  public:
    // Checks the image and locates its blocks. On failure the layout stays empty.
    LayoutCheck parse(const uint8_t* image, uint64_t imageBytes);
    bool valid() const { return image_ != nullptr; }

    // Header.
    uint8_t voiceFlag() const;     // flags bits 0-1
    uint8_t voiceVariant() const;  // 1..5, else 0
    uint32_t sampleRate() const;
    uint8_t sampleCoding() const;
    uint16_t pitchLevelValue(int level) const;  // level 1..5, in 1/64 Hz; 0 for other levels
    uint16_t deemphasisCoefficient() const;     // in 1/65536
    uint32_t workBufferBytes() const;

    // Selection tables. Lookups with an index out of range return false.
    uint16_t tableARows() const { return tableARows_; }
    uint16_t tableBRows() const { return tableBRows_; }
    bool tableA(uint32_t row, uint32_t column, uint16_t* value) const;
    bool tableB(uint32_t row, uint32_t column, uint16_t* value) const;
    uint16_t tableCEntries() const { return tableCEntries_; }
    uint16_t tableCWrapIndex() const { return tableCWrap_; }
    // The entry as meant: stored value, plus 65500 past the wrap index.
    bool tableC(uint32_t index, uint32_t* value) const;
    uint32_t candidateCount() const { return candidateCount_; }
    // Positions [begin, end) of candidate group k in tables D and E; false when k is out of
    // range or the group's bounds are not ordered within the candidates.
    bool candidateGroup(uint32_t group, uint32_t* begin, uint32_t* end) const;
    bool candidate(uint32_t position, uint16_t* record, uint8_t* entry) const;

    // Unit index.
    uint32_t unitRecordCount() const { return static_cast<uint32_t>(records_.size()); }
    uint32_t unitEntryCount(uint32_t record) const;  // 0 for a record out of range
    bool unitEntry(uint32_t record, uint32_t entry, uint32_t* value) const;

    // Value lists.
    uint32_t valueListCount() const { return static_cast<uint32_t>(valueLists_.size()); }
    uint32_t valueListLength(uint32_t list) const;  // 0 for a list out of range
    bool value(uint32_t list, uint32_t index, uint16_t* value) const;

    // Segments of a unit, by its unit index entry.
    bool segmentList(uint32_t unitEntry, std::vector<Segment>* segments) const;

    // Sample data: whole samples from the block's start to the end of the file.
    uint32_t sampleCount() const { return sampleCount_; }
    const uint8_t* sampleData() const { return samples_; }
    uint32_t bytesPerSample() const;

  private:
    LayoutCheck locateBlocks();
    bool block(size_t offsetField, uint64_t bytes, uint64_t* start) const;

    const uint8_t* image_ = nullptr;
    uint64_t imageBytes_ = 0;

    uint16_t tableARows_ = 0;
    uint16_t tableBRows_ = 0;
    uint16_t tableCEntries_ = 0;
    uint16_t tableCWrap_ = 0;
    uint32_t candidateCount_ = 0;
    const uint8_t* tableA_ = nullptr;
    const uint8_t* tableB_ = nullptr;
    const uint8_t* tableC_ = nullptr;
    const uint8_t* tableD_ = nullptr;
    const uint8_t* tableE_ = nullptr;

    std::vector<const uint8_t*> records_;     // start of each unit index record
    std::vector<const uint8_t*> valueLists_;  // start of each value list
    const uint8_t* segments_ = nullptr;
    uint32_t segmentBytes_ = 0;
    const uint8_t* samples_ = nullptr;
    uint32_t sampleCount_ = 0;
};

}  // namespace kvx::wave::wavedic
