// Recognises hidraw device nodes, for the file layer's report-at-a-time reads.
#pragma once

#include <string>

namespace kvx::platform {

// True when path is a hidraw node of the HID device tree; *numbered tells whether its
// reports carry report ids (when false, reads must put the id byte 0 in front).
bool isHidDeviceNode(const std::string& path, bool* numbered);

}  // namespace kvx::platform
