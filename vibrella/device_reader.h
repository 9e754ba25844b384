// Reading one input report of the vibration device.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kvx::vibrella {

constexpr size_t kInputDataBytes = 8;

// Finds the device and reads one report; when found, out receives report bytes 1 ... 8
// (0 where the read delivered nothing) and the result is true. Not found: out untouched.
bool readDeviceReport(uint8_t out[kInputDataBytes]);

}  // namespace kvx::vibrella
