// The device libraries against a device tree of files: which device is found, the exact
// reports written to it, and what a read hands back.
#include "vibrella/vibrella.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Vendor-defined device: 8-byte input and 63-byte output reports, without report ids.
const Bytes kDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x08,
                           0x09, 0x01, 0x81, 0x02, 0x95, 0x3F, 0x09, 0x01, 0x91, 0x02, 0xC0};
// The same with report id 1 on both reports.
const Bytes kNumberedDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,
                                   0x01, 0x75, 0x08, 0x95, 0x08, 0x09, 0x01, 0x81,
                                   0x02, 0x95, 0x3F, 0x09, 0x01, 0x91, 0x02, 0xC0};
// A device declaring 99-byte output reports.
const Bytes kLongOutputDescriptor = {0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x95, 0x63, 0x91, 0x02};

// Ids a device must carry to be used; a device differing in either is passed over, as the
// number-order and no-device tests show.
constexpr unsigned kVendor = 0xFFFE, kProduct = 0x0005;

// A hidraw device tree under a temporary root, made the layer's root for the test.
class DeviceTree : public ::testing::Test {
  protected:
    // mkdtemp makes a fresh directory per test and KVX_HID_ROOT points the library at it, so no
    // test sees real devices or another test's devices.
    void SetUp() override {
        char pattern[] = "/tmp/kvx_hid_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "dev");
        fs::create_directories(root_ / "sys/class/hidraw");
        setenv("KVX_HID_ROOT", root_.c_str(), 1);
    }
    // Drops the variable and the whole tree, so the next test starts with no devices.
    void TearDown() override {
        unsetenv("KVX_HID_ROOT");
        fs::remove_all(root_);
    }

    // Adds device hidraw<n>; the uevent is left out when withIds is false.
    void addDevice(int n, unsigned vendor, unsigned product, const Bytes& descriptor = kDescriptor,
                   bool withIds = true) {
        // Mirrors the sysfs layout: sys/class/hidraw/hidraw<n>/device holds uevent and
        // report_descriptor, beside the node dev/hidraw<n>.
        fs::path dir = root_ / "sys/class/hidraw" / ("hidraw" + std::to_string(n)) / "device";
        fs::create_directories(dir);
        if (withIds) {
            char id[64];
            // Bus field fixed at 0003, then vendor and product as eight upper-case hex digits
            // each, e.g. 0000FFFE and 00000005 for kVendor and kProduct.
            snprintf(id, sizeof(id), "HID_ID=0003:%08X:%08X\n", vendor, product);
            std::ofstream(dir / "uevent") << "DRIVER=hid-generic\n" << id << "HID_NAME=test\n";
        }
        std::ofstream(dir / "report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor.data()),
                   static_cast<std::streamsize>(descriptor.size()));
        // Creates an empty node, so written() reads nothing until the library writes a report.
        setInput(n, {});
    }
    // What the device node holds: the next input report, later the report written.
    void setInput(int n, const Bytes& bytes) {
        // One file serves both directions: truncating empties it, so after a command it holds just
        // the report written, which is why tests call setInput(n, {}) before each command.
        std::ofstream(node(n), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    Bytes written(int n) {
        std::ifstream in(node(n), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path node(int n) const { return root_ / "dev" / ("hidraw" + std::to_string(n)); }

  private:
    fs::path root_;
};

// The 64-byte report a command should produce: report id 0, then the given block bytes.
Bytes report(std::initializer_list<uint8_t> block) {
    Bytes r(64, 0);
    size_t i = 1;
    for (uint8_t b : block) r[i++] = b;
    return r;
}

TEST_F(DeviceTree, CommandsBecomeOutputReports) {
    addDevice(0, kVendor, kProduct);
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        unsigned char (*send)();
        Bytes expected;
    };
    // ChangeDuty(0x1234) sends only the low byte 0x34; StartVibration(1, -1, 300) sends -1 as 0xFF
    // and 300 as 0x2C (300 - 256 = 44); a length of 0x80 sends no pattern bytes, and length 3
    // sends three of the four given.
    const Case kCases[] = {
        {"ChangeDuty", [] { return ChangeDuty(0x1234); }, report({0xA5, 0x34})},
        {"StartVibration", [] { return StartVibration(1, -1, 300); },
         report({0xC3, 0x01, 0xFF, 0x2C})},
        {"ClearInformation", [] { return ClearInformation(7); }, report({0xE1, 0x07})},
        {"ClearError", [] { return ClearError(); }, report({0xF0})},
        {"StopVibration", [] { return StopVibration(); }, report({0xFF})},
        {"PatterRegistration 0", [] { return PatterRegistration(2, 0, nullptr); },
         report({0xD2, 2, 0})},
        {"PatterRegistration negative",
         [] {
             static const unsigned char data[4] = {9, 9, 9, 9};
             return PatterRegistration(3, 0x80, data);
         },
         report({0xD2, 3, 0x80})},
        {"PatterRegistration 3",
         [] {
             static const unsigned char data[4] = {0x11, 0x22, 0x33, 0x44};
             return PatterRegistration(1, 3, data);
         },
         report({0xD2, 1, 3, 0x11, 0x22, 0x33})},
    };
    for (const Case& c : kCases) {
        setInput(0, {});
        EXPECT_EQ(c.send(), 1) << c.name;
        EXPECT_EQ(written(0), c.expected) << c.name;
    }
    EXPECT_EQ(FindTheVibrella(), 1);
}

TEST_F(DeviceTree, PatternDataStopsAtTheReportEnd) {
    addDevice(0, kVendor, kProduct);
    Bytes data(127);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        int length;
        size_t sent;  // data bytes that reach the device
    };
    // The report has room for 60 pattern bytes after id, command, pattern number and length (64 -
    // 4); longer lengths are cut there, while byte 3 still carries the length asked for.
    const Case kCases[] = {{60, 60}, {61, 60}, {127, 60}};
    for (const Case& c : kCases) {
        setInput(0, {});
        ASSERT_EQ(PatterRegistration(5, c.length, data.data()), 1);
        Bytes r = written(0);
        ASSERT_EQ(r.size(), 64u);
        EXPECT_EQ(r[1], 0xD2);
        EXPECT_EQ(r[3], static_cast<uint8_t>(c.length));
        for (size_t i = 0; i < 60; ++i) {
            EXPECT_EQ(r[4 + i], i < c.sent ? data[i] : 0) << "length " << c.length << " byte " << i;
        }
    }
}

// hidraw10 is made before hidraw2 and sorts before it as text, yet hidraw2 is used: devices are
// tried by number, and hidraw1, with no uevent, is skipped.
TEST_F(DeviceTree, FirstMatchingDeviceInNumberOrderIsUsed) {
    addDevice(0, kVendor, 0x0006);                        // other product
    addDevice(1, kVendor, kProduct, kDescriptor, false);  // ids unreadable: skipped
    addDevice(10, kVendor, kProduct);
    addDevice(2, kVendor, kProduct);
    addDevice(3, 0x1234, kProduct);
    ASSERT_EQ(StopVibration(), 1);
    EXPECT_EQ(written(2), report({0xFF}));
    for (int n : {0, 1, 3, 10}) EXPECT_TRUE(written(n).empty()) << n;
}

TEST_F(DeviceTree, NoDeviceSendsNothing) {
    EXPECT_EQ(FindTheVibrella(), 0);
    addDevice(0, kVendor, 0x0007);
    EXPECT_EQ(FindTheVibrella(), 0);
    EXPECT_EQ(StartVibration(1, 2, 3), 0);
    EXPECT_TRUE(written(0).empty());
    // Prefilled so the check shows that a read with no device leaves the caller's buffer
    // untouched.
    unsigned char out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ReadToDevice(out), 0);
    EXPECT_EQ(Bytes(out, out + 8), Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(DeviceTree, LongerOutputReportIsZeroFilled) {
    addDevice(0, kVendor, kProduct, kLongOutputDescriptor);
    ASSERT_EQ(ChangeDuty(3), 1);
    // kLongOutputDescriptor declares 99 output bytes, so the report is 100 with the id byte, zero
    // after the command bytes.
    Bytes expected(100, 0);
    expected[1] = 0xA5;
    expected[2] = 3;
    EXPECT_EQ(written(0), expected);
}

TEST_F(DeviceTree, ReadHandsOverTheDataBytes) {
    struct Case {
        const char* name;
        Bytes descriptor;
        Bytes onDevice;  // what the device node delivers
        Bytes out;
    };
    const Case kCases[] = {
        // hidraw gives the report of an unnumbered device without its id byte.
        {"unnumbered",
         kDescriptor,
         {10, 11, 12, 13, 14, 15, 16, 17},
         {10, 11, 12, 13, 14, 15, 16, 17}},
        {"numbered",
         kNumberedDescriptor,
         {1, 20, 21, 22, 23, 24, 25, 26, 27},
         {20, 21, 22, 23, 24, 25, 26, 27}},
        {"short read", kDescriptor, {30, 31, 32}, {30, 31, 32, 0, 0, 0, 0, 0}},
        {"nothing read", kDescriptor, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        // Reusing hidraw0 rewrites its descriptor and uevent for each case.
        addDevice(0, kVendor, kProduct, c.descriptor);
        setInput(0, c.onDevice);
        // 0xEE marks bytes not written; a short or empty read must leave zeros, not these, and a
        // numbered device's leading id byte 1 is dropped before the 8 data bytes.
        unsigned char out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ReadToDevice(out), 1) << c.name;
        EXPECT_EQ(Bytes(out, out + 8), c.out) << c.name;
    }
}

}  // namespace
