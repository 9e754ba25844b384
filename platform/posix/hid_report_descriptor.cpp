#include "platform/posix/hid_report_descriptor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kvx::platform {
namespace {

struct GlobalState {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

constexpr size_t kMaxPushDepth = 16;
// Item types and tags as they appear in the prefix byte.
constexpr unsigned kMain = 0, kGlobal = 1, kLocal = 2;
constexpr unsigned kInput = 8, kOutput = 9, kCollection = 10, kFeature = 11, kEndCollection = 12;
constexpr unsigned kUsagePage = 0, kReportSize = 7, kReportId = 8, kReportCount = 9;
constexpr unsigned kPush = 10, kPop = 11;
constexpr unsigned kUsage = 0;

uint16_t byteLength(uint64_t bits) {
    uint64_t bytes = (bits + 7) / 8 + 1;
    return static_cast<uint16_t>(std::min<uint64_t>(bytes, 0xFFFF));
}

}  // namespace

bool parseHidReportDescriptor(const uint8_t* data, size_t size, HidReportLayout* layout) {
    *layout = HidReportLayout{};
    GlobalState global;
    std::vector<GlobalState> stack;
    // Bits per report id (0 ... 255) for input, output and feature reports.
    std::array<std::array<uint64_t, 256>, 3> bits{};
    uint32_t localUsage = 0;
    size_t localUsageSize = 0;
    bool haveUsage = false;
    int depth = 0;
    bool topLevelSeen = false;

    size_t i = 0;
    while (i < size) {
        const uint8_t prefix = data[i];
        if (prefix == 0xFE) {  // long item: size byte, tag byte, data
            if (size - i < 3) return false;
            size_t length = data[i + 1];
            if (size - i - 3 < length) return false;
            i += 3 + length;
            continue;
        }
        size_t length = prefix & 3u;
        if (length == 3) length = 4;
        if (size - i - 1 < length) return false;
        uint32_t value = 0;
        for (size_t k = 0; k < length; ++k)
            value |= static_cast<uint32_t>(data[i + 1 + k]) << (8 * k);
        const unsigned type = (prefix >> 2) & 3u;
        const unsigned tag = prefix >> 4;
        i += 1 + length;

        if (type == kGlobal) {
            switch (tag) {
                case kUsagePage:
                    global.usagePage = value;
                    break;
                case kReportSize:
                    global.reportSize = value;
                    break;
                case kReportCount:
                    global.reportCount = value;
                    break;
                case kReportId:
                    if (value == 0 || value > 255) return false;  // id 0 is reserved
                    global.reportId = value;
                    layout->numbered = true;
                    break;
                case kPush:
                    if (stack.size() >= kMaxPushDepth) return false;
                    stack.push_back(global);
                    break;
                case kPop:
                    if (stack.empty()) return false;
                    global = stack.back();
                    stack.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == kLocal) {
            if (tag == kUsage && !haveUsage) {
                localUsage = value;
                localUsageSize = length;
                haveUsage = true;
            }
        } else if (type == kMain) {
            const uint64_t itemBits = static_cast<uint64_t>(global.reportSize) * global.reportCount;
            int kind = -1;
            if (tag == kInput) kind = 0;
            if (tag == kOutput) kind = 1;
            if (tag == kFeature) kind = 2;
            if (kind >= 0) {
                uint64_t& total = bits[static_cast<size_t>(kind)][global.reportId];
                total = std::min<uint64_t>(total + itemBits, uint64_t{1} << 40);
            } else if (tag == kCollection) {
                if (depth == 0 && !topLevelSeen) {
                    topLevelSeen = true;
                    // A usage of 4 bytes carries its own page in the high half.
                    layout->usagePage = static_cast<uint16_t>(
                        localUsageSize == 4 ? localUsage >> 16 : global.usagePage);
                    layout->usage = static_cast<uint16_t>(localUsage);
                }
                ++depth;
            } else if (tag == kEndCollection) {
                if (depth > 0) --depth;
            }
            // Local items apply to one main item only.
            haveUsage = false;
            localUsage = 0;
        }
    }

    uint16_t* lengths[3] = {&layout->inputLength, &layout->outputLength, &layout->featureLength};
    for (size_t kind = 0; kind < 3; ++kind) {
        uint64_t longest = 0;
        for (uint64_t b : bits[kind]) longest = std::max(longest, b);
        *lengths[kind] = longest == 0 ? 0 : byteLength(longest);
    }
    return true;
}

}  // namespace kvx::platform
