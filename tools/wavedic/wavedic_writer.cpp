#include "tools/wavedic/wavedic_writer.h"

#include "kvxwave/wavedic/wave_dictionary_format.h"
#include "tools/common/replace_file.h"

namespace kvx::tools::wavedic {
namespace fmt = kvx::wave::wavedic;
namespace {

void putU16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void setU16(std::vector<uint8_t>* out, size_t at, uint16_t v) {
    (*out)[at] = static_cast<uint8_t>(v);
    (*out)[at + 1] = static_cast<uint8_t>(v >> 8);
}

void setU32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

bool writeSelectionTables(const SelectionTables& t, std::vector<uint8_t>* out, std::string* error) {
    if (t.tableA.size() > 0xFFFF || t.tableB.size() > 0xFFFF) {
        return fail(error, "selection tables A and B have at most 65535 rows");
    }
    if (t.tableC.size() > 0xFFFF) return fail(error, "table C has at most 65535 entries");
    if (t.tableD.size() != t.tableE.size()) {
        return fail(error, "tables D and E must have the same number of entries");
    }
    // Entries beyond 65535 are stored less 65500 after the wrap index W; the largest value
    // that form can hold is 65500 + 65535.
    uint16_t wrap = 0xFFFF;
    for (size_t i = 0; i < t.tableC.size(); ++i) {
        const uint32_t v = t.tableC[i];
        if (i > 0 && v < t.tableC[i - 1]) return fail(error, "table C must not decrease");
        if (v > t.tableD.size()) return fail(error, "table C points past tables D and E");
        if (v > fmt::kTableCWrapBias + 0xFFFF) return fail(error, "table C value too large");
        if (v > 0xFFFF && wrap == 0xFFFF) {
            if (i == 0) return fail(error, "the first table C entry must be below 65536");
            wrap = static_cast<uint16_t>(i - 1);
        }
    }
    putU16(out, static_cast<uint16_t>(t.tableA.size()));
    putU16(out, static_cast<uint16_t>(t.tableB.size()));
    for (const auto& row : t.tableA) {
        for (uint16_t v : row) putU16(out, v);
    }
    for (const auto& row : t.tableB) {
        for (uint16_t v : row) putU16(out, v);
    }
    putU16(out, static_cast<uint16_t>(t.tableC.size()));
    putU16(out, wrap);
    for (size_t i = 0; i < t.tableC.size(); ++i) {
        const uint32_t v = t.tableC[i];
        putU16(out, static_cast<uint16_t>(i > wrap ? v - fmt::kTableCWrapBias : v));
    }
    putU32(out, static_cast<uint32_t>(t.tableD.size()));
    for (uint16_t v : t.tableD) putU16(out, v);
    out->insert(out->end(), t.tableE.begin(), t.tableE.end());
    return true;
}

bool writeSegments(const std::vector<UnitSegments>& units, std::vector<uint8_t>* out,
                   std::vector<uint32_t>* positions, std::string* error) {
    for (size_t u = 0; u < units.size(); ++u) {
        const UnitSegments& words = units[u];
        if (words.empty()) return fail(error, "unit " + std::to_string(u) + " has no segments");
        if (out->size() > fmt::kUnitPositionMask) {
            return fail(error, "segment lists exceed the 26-bit unit positions");
        }
        positions->push_back(static_cast<uint32_t>(out->size()));
        for (size_t w = 0; w < words.size(); ++w) {
            const SegmentWord& word = words[w];
            if (word.value > fmt::kSegmentValueMask) {
                return fail(error, "segment value beyond 29 bits in unit " + std::to_string(u));
            }
            uint32_t bits =
                word.value | (static_cast<uint32_t>(word.kind & 3u) << fmt::kSegmentKindShift);
            if (w + 1 < words.size()) bits |= fmt::kSegmentMoreFlag;
            putU32(out, bits);
            switch (word.kind) {
                case SegmentWord::kSilence:
                    break;
                case SegmentWord::kPulse:
                case SegmentWord::kUnvoiced:
                    putU16(out, static_cast<uint16_t>(word.length));
                    break;
                case SegmentWord::kVoicedRun:
                    if (word.periods.size() > 255) {
                        return fail(error, "a voiced run has at most 255 periods");
                    }
                    out->push_back(static_cast<uint8_t>(word.periods.size()));
                    for (uint16_t p : word.periods) putU16(out, p);
                    break;
            }
        }
    }
    return true;
}

}  // namespace

uint8_t muLawCompress(int16_t sample) {
    constexpr int kClip = 32635;
    constexpr int kBias = 0x84;
    int magnitude = sample;
    int sign = 0;
    if (magnitude < 0) {
        magnitude = -magnitude;
        sign = 0x80;
    }
    if (magnitude > kClip) magnitude = kClip;
    magnitude += kBias;
    int segment = 7;
    for (int mask = 0x4000; (magnitude & mask) == 0 && segment > 0; mask >>= 1) --segment;
    const int mantissa = (magnitude >> (segment + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (segment << 4) | mantissa));
}

bool buildWaveDictionary(const WaveVoice& voice, std::vector<uint8_t>* image, std::string* error) {
    if (voice.sampleCoding != fmt::kCodingLinear16 && voice.sampleCoding != fmt::kCodingMuLaw &&
        voice.sampleCoding != fmt::kCodingMuLawSwapped) {
        return fail(error, "sample coding must be 0, 1 or 3");
    }
    if (voice.unitIndex.size() > fmt::kMaxUnitRecords) {
        return fail(error, "the unit index has at most 1025 records");
    }
    std::vector<uint8_t> out(fmt::kHeaderBytes, 0);

    const size_t tablesAt = out.size();
    if (!writeSelectionTables(voice.tables, &out, error)) return false;

    std::vector<uint8_t> segments;
    std::vector<uint32_t> positions;
    if (!writeSegments(voice.units, &segments, &positions, error)) return false;

    const size_t indexAt = out.size();
    for (size_t r = 0; r < voice.unitIndex.size(); ++r) {
        const auto& record = voice.unitIndex[r];
        if (record.size() > 255) return fail(error, "a unit index record has at most 255 entries");
        out.push_back(static_cast<uint8_t>(record.size()));
        for (const UnitIndexEntry& entry : record) {
            if (entry.unit >= positions.size()) {
                return fail(error, "unit index record " + std::to_string(r) + " names no unit");
            }
            if (entry.lastClass > 63) return fail(error, "a unit class is 0..63");
            putU32(&out, positions[entry.unit] |
                             (static_cast<uint32_t>(entry.lastClass) << fmt::kUnitClassShift));
        }
    }
    const size_t listsAt = out.size();
    for (const auto& list : voice.valueLists) {
        if (list.size() > 255) return fail(error, "a value list has at most 255 values");
        out.push_back(static_cast<uint8_t>(list.size()));
        for (uint16_t v : list) putU16(&out, v);
    }
    const size_t segmentsAt = out.size();
    out.insert(out.end(), segments.begin(), segments.end());
    const size_t samplesAt = out.size();
    for (int16_t s : voice.samples) {
        switch (voice.sampleCoding) {
            case fmt::kCodingLinear16:
                putU16(&out, static_cast<uint16_t>(s));
                break;
            case fmt::kCodingMuLaw:
                out.push_back(muLawCompress(s));
                break;
            default: {
                const uint8_t code = muLawCompress(s);
                out.push_back(static_cast<uint8_t>((code >> 4) | (code << 4)));
            }
        }
    }
    if (out.size() > 0xFFFFFFFFull) return fail(error, "the file would exceed 4 GiB");

    auto block = [](size_t at) { return static_cast<uint32_t>(at - fmt::kHeaderBytes); };
    out[fmt::kIdentifierOffset] = fmt::kIdentifier;
    out[fmt::kFlagsOffset] =
        static_cast<uint8_t>(fmt::kLittleEndianFlag | (voice.voiceFlag & 0x7F));
    out[fmt::kVersionOffset] = fmt::kVersion;
    out[fmt::kLevelOffset] = voice.level;
    setU32(&out, fmt::kSelectionTablesOffset, block(tablesAt));
    setU32(&out, fmt::kUnitIndexOffset, block(indexAt));
    setU32(&out, fmt::kUnitIndexSizeOffset, static_cast<uint32_t>(listsAt - indexAt));
    setU32(&out, fmt::kValueListsOffset, block(listsAt));
    setU32(&out, fmt::kValueListsSizeOffset, static_cast<uint32_t>(segmentsAt - listsAt));
    setU32(&out, fmt::kSegmentListsOffset, block(segmentsAt));
    setU32(&out, fmt::kSegmentListsSizeOffset, static_cast<uint32_t>(samplesAt - segmentsAt));
    setU32(&out, fmt::kSampleDataOffset, block(samplesAt));
    setU32(&out, fmt::kSampleRateOffset, voice.sampleRate);
    for (size_t i = 0; i < fmt::kCreationDateBytes && i < voice.creationDate.size(); ++i) {
        out[fmt::kCreationDateOffset + i] = static_cast<uint8_t>(voice.creationDate[i]);
    }
    out[fmt::kMethodOffset] = fmt::kMethod;
    out[fmt::kIndexTypeOffset] = fmt::kIndexType;
    out[fmt::kSampleCodingOffset] = voice.sampleCoding;
    for (int i = 0; i < fmt::kPitchLevels; ++i) {
        setU16(&out, fmt::kPitchLevelsOffset + 2 * i, voice.pitchLevels[i]);
    }
    setU16(&out, fmt::kDeemphasisOffset, voice.deemphasis);
    uint64_t work = voice.workBufferBytes;
    if (work == 0) work = 2 * uint64_t{voice.samples.size()};
    setU32(&out, fmt::kWorkBufferSizeOffset,
           static_cast<uint32_t>(work > 0xFFFFFFFFu ? 0xFFFFFFFFu : work));
    out[fmt::kVoiceVariantOffset] = voice.voiceVariant;
    image->swap(out);
    return true;
}

bool writeWaveDictionary(const WaveVoice& voice, const std::string& path, std::string* error) {
    std::vector<uint8_t> image;
    if (!buildWaveDictionary(voice, &image, error)) return false;
    // Never rewritten in place: an engine may have the old file mapped.
    std::string message;
    if (!replaceFile(path, image.data(), image.size(), &message)) return fail(error, message);
    return true;
}

}  // namespace kvx::tools::wavedic
