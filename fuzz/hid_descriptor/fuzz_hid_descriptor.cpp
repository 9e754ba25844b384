// HID report descriptors as a device supplies them: any bytes must parse or be refused.
#include <stddef.h>
#include <stdint.h>

#include "platform/posix/hid_report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvx::platform::HidReportLayout layout;
    kvx::platform::parseHidReportDescriptor(data, size, &layout);
    return 0;
}
