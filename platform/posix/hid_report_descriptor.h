// What the layer needs to know of a HID report descriptor: the longest report of each kind.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kvx::platform {

struct HidReportLayout {
    // Report lengths in bytes as Windows counts them: the longest report of the kind plus
    // the report-id byte, which is always counted (0 when the device has no such report).
    uint16_t inputLength = 0;
    uint16_t outputLength = 0;
    uint16_t featureLength = 0;
    // The usage page and usage of the first top-level collection.
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    // Whether the descriptor declares report ids.
    bool numbered = false;
};

// Reads the descriptor's items; false when an item runs past the end or a push/pop is
// unbalanced beyond the layer's depth. Never reads outside data[0, size).
bool parseHidReportDescriptor(const uint8_t* data, size_t size, HidReportLayout* layout);

}  // namespace kvx::platform
