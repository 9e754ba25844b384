// The export of vibrella2: one input report per call.
#include "vibrella/device_reader.h"
#include "vibrella/vibrella.h"

extern "C" VIBRELLA_API unsigned char VIBRELLA_CALL ReadToDevice(unsigned char out[8]) {
    if (out == nullptr) return 0;
    return kvx::vibrella::readDeviceReport(out) ? 1 : 0;
}
