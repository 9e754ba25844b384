#include "vibrella/device_reader.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "vibrella/device_finder.h"

namespace kvx::vibrella {

bool readDeviceReport(uint8_t out[kInputDataBytes]) {
    DeviceHandle device;
    if (!device.valid()) return false;
    // The report id and the data bytes; a device without readable capabilities is read for
    // exactly that much.
    size_t length = kInputDataBytes + 1;
    HIDP_CAPS caps{};
    if (readCapabilities(device.get(), &caps) && caps.InputReportByteLength > 0) {
        length = caps.InputReportByteLength;
    }
    // Cleared and as long as the declared report, so the read always fits and bytes it did
    // not deliver read as 0.
    std::vector<uint8_t> report(std::max(length, kInputDataBytes + 1), 0);
    DWORD got = 0;
    ReadFile(device.get(), report.data(), static_cast<DWORD>(length), &got, nullptr);
    memcpy(out, report.data() + 1, kInputDataBytes);
    return true;
}

}  // namespace kvx::vibrella
