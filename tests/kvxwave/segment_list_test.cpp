// Decoding of segment lists from raw words: every kind, the list's end, the leading silence
// and the lists that must be refused.
#include "kvxwave/wavedic/segment_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvx::wave::wavedic {
namespace {

constexpr uint32_t kMore = 0x80000000u;
constexpr uint32_t kP = 1u << 29;
constexpr uint32_t kS = 2u << 29;
constexpr uint32_t kW = 3u << 29;

struct Bytes {
    std::vector<uint8_t> data;
    Bytes& word(uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& u16(uint16_t v) {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
};

std::string render(const std::vector<Segment>& segments) {
    std::string out;
    for (const Segment& s : segments) {
        out += s.kind;
        out += std::to_string(s.position) + ":" + std::to_string(s.left) + "/" +
               std::to_string(s.right) + " ";
    }
    return out;
}

TEST(SegmentList, DecodesEveryKind) {
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t position;
        const char* expected;
    };
    const Case kCases[] = {
        {"silence splits its length, odd half to the right", Bytes().word(7), 0, "Q-1:3/4 "},
        {"pulse", Bytes().word(kP | 500).u16(9), 0, "P500:4/5 "},
        {"unvoiced, negative length truncates toward zero", Bytes().word(kS | 10).u16(0xFFF9), 0,
         "S10:-3/-4 "},
        {"voiced run of three periods gives two segments",
         Bytes().word(kW | 100).u8(3).u16(50).u16(60).u16(70), 0, "W100:50/60 W150:60/70 "},
        {"voiced run of one period gives none", Bytes().word(kW).u8(1).u16(80), 0, ""},
        {"voiced run of no period gives none", Bytes().word(kW).u8(0), 0, ""},
        {"leading silence ends where the next segment begins",
         Bytes().word(kMore | 10).word(kP | 1000).u16(40), 0, "Q975:5/5 P1000:20/20 "},
        {"leading silence before an unvoiced segment",
         Bytes().word(kMore | 10).word(kS | 300).u16(2), 0, "Q294:5/5 S300:1/1 "},
        {"a clear bit 31 ends the list", Bytes().word(kP | 1).u16(2).word(kP | 2).u16(2), 0,
         "P1:1/1 "},
        {"the block's end ends the list", Bytes().word(kMore | kP | 1).u16(2), 0, "P1:1/1 "},
        {"a partial word at the end is not read", Bytes().word(kMore | kP | 1).u16(2).u8(5), 0,
         "P1:1/1 "},
        {"the list starts at its position", Bytes().word(kP | 1).u16(2).word(kS | 8).u16(4), 6,
         "S8:2/2 "},
    };
    for (const Case& c : kCases) {
        std::vector<Segment> segments;
        EXPECT_TRUE(
            decodeSegmentList(c.bytes.data.data(), c.bytes.data.size(), c.position, &segments))
            << c.what;
        EXPECT_EQ(render(segments), c.expected) << c.what;
    }
}

TEST(SegmentList, RefusesListsThatOverrunOrOverflow) {
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t position;
    };
    const Case kCases[] = {
        {"position past the block", Bytes().word(1), 4},
        {"pulse length cut off", Bytes().word(kP | 1).u8(2), 0},
        {"voiced count cut off", Bytes().word(kW | 1), 0},
        {"voiced periods cut off", Bytes().word(kW | 1).u8(3).u16(10).u16(10), 0},
        {"silence too long for a 16-bit half", Bytes().word(65535), 0},
        {"period too long for a 16-bit length", Bytes().word(kW).u8(2).u16(40000).u16(10), 0},
    };
    for (const Case& c : kCases) {
        std::vector<Segment> segments{Segment{1, 1, 1, 'P'}};
        EXPECT_FALSE(
            decodeSegmentList(c.bytes.data.data(), c.bytes.data.size(), c.position, &segments))
            << c.what;
        EXPECT_TRUE(segments.empty()) << c.what;
    }
}

}  // namespace
}  // namespace kvx::wave::wavedic
