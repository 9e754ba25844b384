// Finds the vibration device among the HID devices and opens it.
#pragma once

#include "platform/hid.h"
#include "platform/win32.h"

namespace kvx::vibrella {

constexpr USHORT kVendorId = 0xFFFE;
constexpr USHORT kProductId = 0x0005;

// The first present HID device with the device's vendor and product ids, opened for reading
// and writing; INVALID_HANDLE_VALUE when there is none. Devices that cannot be opened or
// whose attributes cannot be read are passed over.
HANDLE openVibrationDevice();

// Closes a handle from openVibrationDevice when it is valid.
class DeviceHandle {
  public:
    DeviceHandle() : handle_(openVibrationDevice()) {}
    ~DeviceHandle() {
        if (valid()) CloseHandle(handle_);
    }
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// The device's HID capabilities; false when they cannot be read.
bool readCapabilities(HANDLE device, HIDP_CAPS* caps);

}  // namespace kvx::vibrella
