// The checksum that ties a compiled dictionary to the tables it was built for: CRC-32 (the
// reflected 0xEDB88320 polynomial) over every table in a fixed order and byte layout, the same
// serialisation that tools/jdic/jdic_build.py stamps into the dictionary source.
#include <cstddef>
#include <cstdint>

#include "kvxlang/dict/linguistic_tables.h"

namespace kvxlang {
namespace {

class Crc32 {
  public:
    void add(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            crc_ ^= data[i];
            for (int k = 0; k < 8; ++k) crc_ = (crc_ >> 1) ^ (0xEDB88320u & (0u - (crc_ & 1u)));
        }
    }
    void add8(uint8_t v) { add(&v, 1); }
    void add16be(uint16_t v) {
        const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
        add(b, 2);
    }
    uint32_t value() const { return ~crc_; }

  private:
    uint32_t crc_ = 0xFFFFFFFFu;
};

}  // namespace

uint32_t linguisticTablesChecksum() {
    Crc32 crc;
    for (const PartOfSpeechEntry& e : kPartOfSpeechTable) {
        crc.add(e.connection, sizeof e.connection);
        crc.add16be(e.leftClass);
        crc.add16be(e.rightClass);
    }
    for (const CompoundPattern& p : kCompoundPatterns) {
        crc.add(p.connection, sizeof p.connection);
        crc.add16be(p.leftClass);
        crc.add16be(p.rightClass);
        crc.add8(p.prosodicClass);
    }
    for (const auto& a : kFiveByteAttributes) crc.add(a, sizeof a);
    for (const auto& a : kTwoByteAttributes) crc.add(a, sizeof a);
    for (const auto& a : kFourByteAttributes) crc.add(a, sizeof a);
    crc.add(&kConnectionMatrix[0][0][0], sizeof kConnectionMatrix);
    return crc.value();
}

}  // namespace kvxlang
