// The exports of vibrella: one device command per call.
#include "vibrella/device_finder.h"
#include "vibrella/vibrella.h"
#include "vibrella/vibrella_command.h"

using kvx::vibrella::makeCommand;
using kvx::vibrella::sendCommand;

extern "C" {

// Exposes a C interface in which each function builds one device command, hands it to sendCommand,
// and returns 1 if sending succeeded or 0 if not. FindTheVibrella sends nothing: it constructs a
// local DeviceHandle, which lasts only for the call, and reports whether it is valid.
VIBRELLA_API unsigned char VIBRELLA_CALL FindTheVibrella(void) {
    kvx::vibrella::DeviceHandle device;
    return device.valid() ? 1 : 0;
}

VIBRELLA_API unsigned char VIBRELLA_CALL ChangeDuty(int duty) {
    return sendCommand(makeCommand(kvx::vibrella::kChangeDuty, duty)) ? 1 : 0;
}

// The three integers go to makeCommand in the order a, b, c.
VIBRELLA_API unsigned char VIBRELLA_CALL StartVibration(int a, int b, int c) {
    return sendCommand(makeCommand(kvx::vibrella::kStartVibration, a, b, c)) ? 1 : 0;
}

// slot, length and data pass to makePatternCommand as given.
VIBRELLA_API unsigned char VIBRELLA_CALL PatterRegistration(int slot, int length,
                                                            const unsigned char* data) {
    return sendCommand(kvx::vibrella::makePatternCommand(slot, length, data)) ? 1 : 0;
}

VIBRELLA_API unsigned char VIBRELLA_CALL ClearInformation(int which) {
    return sendCommand(makeCommand(kvx::vibrella::kClearInformation, which)) ? 1 : 0;
}

// Commands with no parameter pass only their command code.
VIBRELLA_API unsigned char VIBRELLA_CALL ClearError(void) {
    return sendCommand(makeCommand(kvx::vibrella::kClearError)) ? 1 : 0;
}

VIBRELLA_API unsigned char VIBRELLA_CALL StopVibration(void) {
    return sendCommand(makeCommand(kvx::vibrella::kStopVibration)) ? 1 : 0;
}

}  // extern "C"
