// The command block the vibration device takes, and sending it as an output report.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kvx::vibrella {

// 64 bytes: byte 0 the command code, then its argument bytes. Only bytes 0 ... 62 reach the
// device (the report id takes the report's first byte).
struct VibrellaCommand {
    static constexpr size_t kSize = 64;
    static constexpr size_t kPatternOffset = 3;
    static constexpr size_t kMaxPatternBytes = kSize - kPatternOffset;  // 61
    uint8_t bytes[kSize] = {};
};

enum CommandCode : uint8_t {
    kChangeDuty = 0xA5,
    kStartVibration = 0xC3,
    kPatternRegistration = 0xD2,
    kClearInformation = 0xE1,
    kClearError = 0xF0,
    kStopVibration = 0xFF,
};

// A command of the code with up to three argument bytes (each the low 8 bits of its value).
VibrellaCommand makeCommand(CommandCode code, int arg1 = 0, int arg2 = 0, int arg3 = 0);

// The pattern registration: slot, length, and the first `length` bytes of data, where length
// is read as a signed byte (0 or negative copies nothing) and never copies past the block.
VibrellaCommand makePatternCommand(int slot, int length, const unsigned char* data);

// The output report of a command: report id 0, then command bytes 0 ... 62, zero-filled to
// reportLength when the device declares a longer report. Empty when reportLength is 0.
size_t buildOutputReport(const VibrellaCommand& command, size_t reportLength, uint8_t* report,
                         size_t reportCapacity);

// Finds the device and, when found, writes the command once. True when the device was found,
// whether or not the write succeeded.
bool sendCommand(const VibrellaCommand& command);

}  // namespace kvx::vibrella
