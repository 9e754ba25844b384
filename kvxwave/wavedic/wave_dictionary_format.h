// Layout of a wave dictionary file: a recorded voice in one read-only file.
//
// A 256-byte header, then blocks placed by offsets counted from the end of the header:
// selection tables, unit index, value lists, segment lists (pitch marks) and sample data.
// Every multi-byte number is little-endian. The reader and the dictionary builder share
// these constants so that the two stay exact inverses of each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvx::wave::wavedic {

constexpr size_t kHeaderBytes = 256;

// Header fields (byte offsets in the file).
constexpr size_t kIdentifierOffset = 0x00;
constexpr size_t kFlagsOffset = 0x01;
constexpr size_t kVersionOffset = 0x02;
constexpr size_t kLevelOffset = 0x03;
constexpr size_t kSelectionTablesOffset = 0x08;
constexpr size_t kUnitIndexOffset = 0x10;
constexpr size_t kUnitIndexSizeOffset = 0x14;
constexpr size_t kValueListsOffset = 0x18;
constexpr size_t kValueListsSizeOffset = 0x1C;
constexpr size_t kSegmentListsOffset = 0x20;
constexpr size_t kSegmentListsSizeOffset = 0x24;
constexpr size_t kSampleDataOffset = 0x28;
constexpr size_t kSampleRateOffset = 0x30;
constexpr size_t kCreationDateOffset = 0x34;
constexpr size_t kCreationDateBytes = 25;
constexpr size_t kMethodOffset = 0x54;
constexpr size_t kIndexTypeOffset = 0x55;
constexpr size_t kSampleCodingOffset = 0x56;
constexpr size_t kPitchLevelsOffset = 0x58;
constexpr size_t kDeemphasisOffset = 0x62;
constexpr size_t kWorkBufferSizeOffset = 0x64;
constexpr size_t kVoiceVariantOffset = 0x74;

// Header values the reader insists on.
constexpr uint8_t kIdentifier = 0x80;
constexpr uint8_t kLittleEndianFlag = 0x80;  // flags bit 7
constexpr uint8_t kVoiceFlagMask = 0x03;     // flags bits 0-1
constexpr uint8_t kVersion = 3;
constexpr uint8_t kMinimumLevel = 2;
constexpr uint8_t kMethod = 2;
constexpr uint8_t kIndexType = 5;

// Sample codings.
constexpr uint8_t kCodingLinear16 = 0;
constexpr uint8_t kCodingMuLaw = 1;
constexpr uint8_t kCodingMuLawSwapped = 3;  // nibbles swapped, stored pre-emphasised

constexpr int kPitchLevels = 5;
constexpr int kMaxVoiceVariant = 5;

// Selection tables.
constexpr int kTableAColumns = 41;
constexpr int kTableBColumns = 7;
// Entries of table C past its wrap index are stored less this amount.
constexpr uint32_t kTableCWrapBias = 65500;

// Unit index.
constexpr size_t kMaxUnitRecords = 1025;
constexpr uint32_t kUnitPositionMask = 0x03FFFFFF;  // bits 0-25: byte position of the segments
constexpr int kUnitClassShift = 26;                 // bits 26-31: class of the last segment

// Segment list words.
constexpr uint32_t kSegmentMoreFlag = 0x80000000u;  // another word follows
constexpr int kSegmentKindShift = 29;
constexpr uint32_t kSegmentKindMask = 0x3;
constexpr uint32_t kSegmentValueMask = 0x1FFFFFFF;
enum class SegmentKind : uint8_t { kSilence = 0, kPulse = 1, kUnvoiced = 2, kVoicedRun = 3 };

}  // namespace kvx::wave::wavedic
