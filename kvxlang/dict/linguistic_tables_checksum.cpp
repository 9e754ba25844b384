// The checksum that ties a compiled dictionary to the tables it was compiled for: CRC-32 (the
// common reflected polynomial 0xEDB88320) over every table in a fixed order, 16-bit values
// big-endian, so that the value is the same on every platform.
#include <cstddef>
#include <cstdint>

#include "kvxlang/dict/linguistic_tables.h"

namespace kvxlang {
namespace {

class Crc32 {
  public:
    Crc32() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table_[n] = c;
        }
    }
    void add(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) crc_ = table_[(crc_ ^ data[i]) & 0xFF] ^ (crc_ >> 8);
    }
    void add16(uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        add(b, 2);
    }
    uint32_t value() const { return crc_ ^ 0xFFFFFFFFu; }

  private:
    uint32_t table_[256];
    uint32_t crc_ = 0xFFFFFFFFu;
};

uint32_t computeChecksum() {
    Crc32 crc;
    for (const PartOfSpeechEntry& e : kPartOfSpeechTable) {
        crc.add(e.connection, sizeof e.connection);
        crc.add16(e.leftClass);
        crc.add16(e.rightClass);
    }
    for (const CompoundPattern& p : kCompoundPatterns) {
        crc.add(p.connection, sizeof p.connection);
        crc.add16(p.leftClass);
        crc.add16(p.rightClass);
        crc.add(&p.prosodicClass, 1);
    }
    crc.add(&kFiveByteAttributes[0][0], sizeof kFiveByteAttributes);
    crc.add(&kTwoByteAttributes[0][0], sizeof kTwoByteAttributes);
    crc.add(&kFourByteAttributes[0][0], sizeof kFourByteAttributes);
    crc.add(&kConnectionMatrix[0][0][0], sizeof kConnectionMatrix);
    return crc.value();
}

}  // namespace

uint32_t linguisticTablesChecksum() {
    static const uint32_t checksum = computeChecksum();
    return checksum;
}

}  // namespace kvxlang
