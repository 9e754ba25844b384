#include "vibrella/vibrella_command.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "vibrella/device_finder.h"

namespace kvx::vibrella {

VibrellaCommand makeCommand(CommandCode code, int arg1, int arg2, int arg3) {
    VibrellaCommand command;
    command.bytes[0] = code;
    command.bytes[1] = static_cast<uint8_t>(arg1);
    command.bytes[2] = static_cast<uint8_t>(arg2);
    command.bytes[3] = static_cast<uint8_t>(arg3);
    return command;
}

VibrellaCommand makePatternCommand(int slot, int length, const unsigned char* data) {
    VibrellaCommand command = makeCommand(kPatternRegistration, slot, length);
    const int count = static_cast<int8_t>(static_cast<uint8_t>(length));
    if (count > 0 && data != nullptr) {
        // The block has room for 61 bytes after the header; a longer count stops there.
        const size_t n =
            std::min<size_t>(static_cast<size_t>(count), VibrellaCommand::kMaxPatternBytes);
        memcpy(command.bytes + VibrellaCommand::kPatternOffset, data, n);
    }
    return command;
}

size_t buildOutputReport(const VibrellaCommand& command, size_t reportLength, uint8_t* report,
                         size_t reportCapacity) {
    if (reportLength == 0 || reportLength > reportCapacity) return 0;
    memset(report, 0, reportLength);
    report[0] = 0;  // report id
    const size_t body = std::min(reportLength - 1, VibrellaCommand::kSize - 1);
    memcpy(report + 1, command.bytes, body);
    return reportLength;
}

bool sendCommand(const VibrellaCommand& command) {
    DeviceHandle device;
    if (!device.valid()) return false;
    HIDP_CAPS caps{};
    if (readCapabilities(device.get(), &caps)) {
        // Room for the whole declared report, so a device with a longer one still gets a
        // report of its own length, zero-filled after the command.
        std::vector<uint8_t> report(
            std::max<size_t>(VibrellaCommand::kSize, caps.OutputReportByteLength));
        size_t length =
            buildOutputReport(command, caps.OutputReportByteLength, report.data(), report.size());
        if (length > 0) {
            DWORD written = 0;
            WriteFile(device.get(), report.data(), static_cast<DWORD>(length), &written, nullptr);
        }
    }
    return true;
}

}  // namespace kvx::vibrella
