// Report lengths read from HID report descriptors, and descriptors that must be refused.
#include "platform/posix/hid_report_descriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kvx::platform::HidReportLayout;
using kvx::platform::parseHidReportDescriptor;

// Expected lengths are in bytes and count the leading report id byte even when reports are
// unnumbered: the first case's 8 input and 63 output bytes give 9 and 64.
struct Case {
    const char* name;
    std::vector<uint8_t> descriptor;
    bool ok;
    uint16_t input, output, feature;
    // Whether the descriptor gives its reports ids, as the second case does.
    bool numbered;
};

// Lengths are 16-bit, so the last case, whose sizes would overflow them, expects 0xFFFF rather
// than a wrapped value; the refusals cover truncated items, a pop with nothing pushed and report
// id 0.
const Case kCases[] = {
    {"vendor device, 8 in, 63 out",
     {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x08,
      0x09, 0x01, 0x81, 0x02, 0x95, 0x3F, 0x09, 0x01, 0x91, 0x02, 0xC0},
     true,
     9,
     64,
     0,
     false},
    {"numbered reports: the longest per kind counts",
     {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x04,
      0x81, 0x02, 0x85, 0x02, 0x95, 0x10, 0x81, 0x02, 0x95, 0x02, 0xB1, 0x02, 0xC0},
     true,
     17,
     0,
     3,
     true},
    {"bit fields round up",
     {0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x01},
     true,
     2,
     0,
     0,
     false},
    {"push and pop restore the report size",
     {0x75, 0x08, 0xA4, 0x75, 0x10, 0xB4, 0x95, 0x02, 0x91, 0x02},
     true,
     0,
     3,
     0,
     false},
    {"long item skipped",
     {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
     true,
     2,
     0,
     0,
     false},
    {"4-byte item values",
     {0x77, 0x08, 0, 0, 0, 0x97, 0x02, 0, 0, 0, 0x81, 0x02},
     true,
     3,
     0,
     0,
     false},
    {"empty", {}, true, 0, 0, 0, false},
    {"item cut short", {0x75, 0x08, 0x96, 0x01}, false, 0, 0, 0, false},
    {"long item cut short", {0xFE, 0x05, 0x10, 0x01}, false, 0, 0, 0, false},
    {"long item without its header", {0xFE, 0x05}, false, 0, 0, 0, false},
    {"pop without push", {0xB4}, false, 0, 0, 0, false},
    {"report id 0 is reserved", {0x85, 0x00}, false, 0, 0, 0, false},
    {"huge report saturates",
     {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x81, 0x02},
     true,
     0xFFFF,
     0,
     0,
     false},
};

// For a refused descriptor only the return value is checked; the layout is not compared.
TEST(HidReportDescriptor, ReportLengthsAndRefusals) {
    for (const Case& c : kCases) {
        HidReportLayout layout;
        EXPECT_EQ(parseHidReportDescriptor(c.descriptor.data(), c.descriptor.size(), &layout), c.ok)
            << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(layout.inputLength, c.input) << c.name;
        EXPECT_EQ(layout.outputLength, c.output) << c.name;
        EXPECT_EQ(layout.featureLength, c.feature) << c.name;
        EXPECT_EQ(layout.numbered, c.numbered) << c.name;
    }
}

// usagePage and usage report the top-level collection's usage, expected here as 0xFF00 and 0x01.
TEST(HidReportDescriptor, TopLevelUsage) {
    const std::vector<uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                                    0x09, 0x05, 0xA1, 0x00, 0xC0, 0xC0};
    HidReportLayout layout;
    // ASSERT ends the test on refusal, so the fields below are never read from an unfilled layout.
    ASSERT_TRUE(parseHidReportDescriptor(d.data(), d.size(), &layout));
    EXPECT_EQ(layout.usagePage, 0xFF00);
    EXPECT_EQ(layout.usage, 0x01);
}

}  // namespace
