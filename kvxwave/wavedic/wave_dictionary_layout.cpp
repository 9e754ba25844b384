#include "kvxwave/wavedic/wave_dictionary_layout.h"

#include <new>

#include "kvxwave/wavedic/byte_order.h"
#include "kvxwave/wavedic/wave_dictionary_format.h"

namespace kvx::wave::wavedic {
namespace {

// Block offsets and sizes are 32-bit: a larger file cannot be addressed by them.
constexpr uint64_t kMaxImageBytes = 0xFFFFFFFFull;
// Value lists are numbered by unit record; far more lists than records means a broken block.
constexpr size_t kMaxValueLists = 65536;

}  // namespace

const char* layoutCheckMessage(LayoutCheck check) {
    switch (check) {
        case LayoutCheck::kPassed:
            return "";
        case LayoutCheck::kIdentifier:
            return "wavedic ID1 failed.\n";
        case LayoutCheck::kByteOrder:
            return "wavedic endiance failed.\n";
        case LayoutCheck::kVersion:
            return "wavedic version failed.\n";
        case LayoutCheck::kLevel:
            return "wavedic level failed.\n";
        case LayoutCheck::kMethod:
            return "wavedic method failed.\n";
        case LayoutCheck::kIndexType:
            return "wavedic index type failed.\n";
        case LayoutCheck::kSampleCoding:
            return "wavedic compress failed.\n";
        case LayoutCheck::kBlocks:
            return "wavedic layout failed.\n";
    }
    return "";
}

LayoutCheck WaveDictionaryLayout::parse(const uint8_t* image, uint64_t imageBytes) {
    *this = WaveDictionaryLayout();
    // A header field that lies past the end of a short file fails its own check.
    auto byteAt = [&](size_t offset, int* out) {
        if (image == nullptr || offset >= imageBytes) return false;
        *out = image[offset];
        return true;
    };
    int v = 0;
    if (!byteAt(kIdentifierOffset, &v) || v != kIdentifier) return LayoutCheck::kIdentifier;
    if (!byteAt(kFlagsOffset, &v) || (v & kLittleEndianFlag) == 0) return LayoutCheck::kByteOrder;
    if (!byteAt(kVersionOffset, &v) || v != kVersion) return LayoutCheck::kVersion;
    if (!byteAt(kLevelOffset, &v) || v < kMinimumLevel) return LayoutCheck::kLevel;
    if (!byteAt(kMethodOffset, &v) || v != kMethod) return LayoutCheck::kMethod;
    if (!byteAt(kIndexTypeOffset, &v) || v != kIndexType) return LayoutCheck::kIndexType;
    if (!byteAt(kSampleCodingOffset, &v) ||
        (v != kCodingLinear16 && v != kCodingMuLaw && v != kCodingMuLawSwapped)) {
        return LayoutCheck::kSampleCoding;
    }
    if (imageBytes < kHeaderBytes || imageBytes > kMaxImageBytes) return LayoutCheck::kBlocks;

    image_ = image;
    imageBytes_ = imageBytes;
    LayoutCheck result;
    try {
        result = locateBlocks();
    } catch (const std::bad_alloc&) {
        result = LayoutCheck::kBlocks;
    }
    if (result != LayoutCheck::kPassed) *this = WaveDictionaryLayout();
    return result;
}

bool WaveDictionaryLayout::block(size_t offsetField, uint64_t bytes, uint64_t* start) const {
    *start = kHeaderBytes + static_cast<uint64_t>(loadU32(image_ + offsetField));
    return *start <= imageBytes_ && bytes <= imageBytes_ - *start;
}

LayoutCheck WaveDictionaryLayout::locateBlocks() {
    uint64_t start = 0;

    // Selection tables: counts interleaved with the tables they size; no size in the header,
    // so each table is checked against the end of the file as it is reached.
    if (!block(kSelectionTablesOffset, 4, &start)) return LayoutCheck::kBlocks;
    uint64_t at = start;
    auto take = [&](uint64_t bytes, const uint8_t** where) {
        if (bytes > imageBytes_ - at) return false;
        *where = image_ + at;
        at += bytes;
        return true;
    };
    const uint8_t* p = nullptr;
    take(4, &p);
    tableARows_ = loadU16(p);
    tableBRows_ = loadU16(p + 2);
    if (!take(uint64_t{tableARows_} * kTableAColumns * 2, &tableA_) ||
        !take(uint64_t{tableBRows_} * kTableBColumns * 2, &tableB_) || !take(4, &p)) {
        return LayoutCheck::kBlocks;
    }
    tableCEntries_ = loadU16(p);
    tableCWrap_ = loadU16(p + 2);
    if (!take(uint64_t{tableCEntries_} * 2, &tableC_) || !take(4, &p)) return LayoutCheck::kBlocks;
    candidateCount_ = loadU32(p);
    if (!take(uint64_t{candidateCount_} * 2, &tableD_) || !take(candidateCount_, &tableE_)) {
        return LayoutCheck::kBlocks;
    }

    // Unit index: records of a count byte and that many 32-bit entries, filling the block.
    const uint32_t indexBytes = loadU32(image_ + kUnitIndexSizeOffset);
    if (!block(kUnitIndexOffset, indexBytes, &start)) return LayoutCheck::kBlocks;
    for (uint64_t offset = 0; offset < indexBytes;) {
        const uint8_t* record = image_ + start + offset;
        const uint64_t bytes = 1 + uint64_t{record[0]} * 4;
        if (bytes > indexBytes - offset || records_.size() == kMaxUnitRecords) {
            return LayoutCheck::kBlocks;
        }
        records_.push_back(record);
        offset += bytes;
    }

    // Value lists: a count byte and that many 16-bit values each, filling the block.
    const uint32_t listBytes = loadU32(image_ + kValueListsSizeOffset);
    if (!block(kValueListsOffset, listBytes, &start)) return LayoutCheck::kBlocks;
    for (uint64_t offset = 0; offset < listBytes;) {
        const uint8_t* list = image_ + start + offset;
        const uint64_t bytes = 1 + uint64_t{list[0]} * 2;
        if (bytes > listBytes - offset || valueLists_.size() == kMaxValueLists) {
            return LayoutCheck::kBlocks;
        }
        valueLists_.push_back(list);
        offset += bytes;
    }

    // Segment lists: decoded unit by unit; each list is checked against the block then.
    segmentBytes_ = loadU32(image_ + kSegmentListsSizeOffset);
    if (!block(kSegmentListsOffset, segmentBytes_, &start)) return LayoutCheck::kBlocks;
    segments_ = image_ + start;

    // Sample data: to the end of the file.
    if (!block(kSampleDataOffset, 0, &start)) return LayoutCheck::kBlocks;
    samples_ = image_ + start;
    sampleCount_ = static_cast<uint32_t>((imageBytes_ - start) / bytesPerSample());
    return LayoutCheck::kPassed;
}

uint8_t WaveDictionaryLayout::voiceFlag() const {
    return valid() ? image_[kFlagsOffset] & kVoiceFlagMask : 0;
}

uint8_t WaveDictionaryLayout::voiceVariant() const {
    if (!valid()) return 0;
    const uint8_t variant = image_[kVoiceVariantOffset];
    return variant >= 1 && variant <= kMaxVoiceVariant ? variant : 0;
}

uint32_t WaveDictionaryLayout::sampleRate() const {
    return valid() ? loadU32(image_ + kSampleRateOffset) : 0;
}

uint8_t WaveDictionaryLayout::sampleCoding() const {
    return valid() ? image_[kSampleCodingOffset] : 0;
}

uint16_t WaveDictionaryLayout::pitchLevelValue(int level) const {
    if (!valid() || level < 1 || level > kPitchLevels) return 0;
    return loadU16(image_ + kPitchLevelsOffset + 2 * (level - 1));
}

uint16_t WaveDictionaryLayout::deemphasisCoefficient() const {
    return valid() ? loadU16(image_ + kDeemphasisOffset) : 0;
}

uint32_t WaveDictionaryLayout::workBufferBytes() const {
    return valid() ? loadU32(image_ + kWorkBufferSizeOffset) : 0;
}

uint32_t WaveDictionaryLayout::bytesPerSample() const {
    return sampleCoding() == kCodingLinear16 ? 2 : 1;
}

bool WaveDictionaryLayout::tableA(uint32_t row, uint32_t column, uint16_t* value) const {
    if (row >= tableARows_ || column >= kTableAColumns) return false;
    *value = loadU16(tableA_ + 2 * (row * kTableAColumns + column));
    return true;
}

bool WaveDictionaryLayout::tableB(uint32_t row, uint32_t column, uint16_t* value) const {
    if (row >= tableBRows_ || column >= kTableBColumns) return false;
    *value = loadU16(tableB_ + 2 * (row * kTableBColumns + column));
    return true;
}

bool WaveDictionaryLayout::tableC(uint32_t index, uint32_t* value) const {
    if (index >= tableCEntries_) return false;
    *value = loadU16(tableC_ + 2 * index) + (index > tableCWrap_ ? kTableCWrapBias : 0);
    return true;
}

bool WaveDictionaryLayout::candidateGroup(uint32_t group, uint32_t* begin, uint32_t* end) const {
    uint32_t first = 0;
    uint32_t last = 0;
    if (!tableC(group, &last)) return false;
    if (group > 0 && !tableC(group - 1, &first)) return false;
    if (first > last || last > candidateCount_) return false;
    *begin = first;
    *end = last;
    return true;
}

bool WaveDictionaryLayout::candidate(uint32_t position, uint16_t* record, uint8_t* entry) const {
    if (position >= candidateCount_) return false;
    *record = loadU16(tableD_ + 2 * position);
    *entry = tableE_[position];
    return true;
}

uint32_t WaveDictionaryLayout::unitEntryCount(uint32_t record) const {
    return record < records_.size() ? records_[record][0] : 0;
}

bool WaveDictionaryLayout::unitEntry(uint32_t record, uint32_t entry, uint32_t* value) const {
    if (entry >= unitEntryCount(record)) return false;
    *value = loadU32(records_[record] + 1 + 4 * entry);
    return true;
}

uint32_t WaveDictionaryLayout::valueListLength(uint32_t list) const {
    return list < valueLists_.size() ? valueLists_[list][0] : 0;
}

bool WaveDictionaryLayout::value(uint32_t list, uint32_t index, uint16_t* value) const {
    if (index >= valueListLength(list)) return false;
    *value = loadU16(valueLists_[list] + 1 + 2 * index);
    return true;
}

bool WaveDictionaryLayout::segmentList(uint32_t unitEntry, std::vector<Segment>* segments) const {
    if (!valid()) {
        segments->clear();
        return false;
    }
    return decodeSegmentList(segments_, segmentBytes_, unitEntry & kUnitPositionMask, segments);
}

}  // namespace kvx::wave::wavedic
