#include "vibrella/device_finder.h"

#include <stddef.h>

#include <vector>

namespace kvx::vibrella {
namespace {

// The device path of one interface of the set; empty when it cannot be had.
std::vector<char> interfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data) {
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) return {};
    // Storage for the detail record, aligned for its DWORD size field.
    std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(storage.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(set, data, detail, size, nullptr, nullptr)) return {};
    // Bounded copy: the path ends at its terminator or at the end of the record.
    const char* path = detail->DevicePath;
    const size_t room = size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
    size_t length = 0;
    while (length < room && path[length] != '\0') ++length;
    std::vector<char> copy(path, path + length);
    copy.push_back('\0');
    return copy;
}

}  // namespace

HANDLE openVibrationDevice() {
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    HDEVINFO set =
        SetupDiGetClassDevsA(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;

    HANDLE found = INVALID_HANDLE_VALUE;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof(data);
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, index, &data)) break;
        std::vector<char> path = interfacePath(set, &data);
        if (path.size() <= 1) continue;
        HANDLE device =
            CreateFileA(path.data(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE) continue;
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof(attributes);
        if (HidD_GetAttributes(device, &attributes) && attributes.VendorID == kVendorId &&
            attributes.ProductID == kProductId) {
            found = device;
            break;
        }
        CloseHandle(device);
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

bool readCapabilities(HANDLE device, HIDP_CAPS* caps) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(device, &preparsed)) return false;
    bool ok = HidP_GetCaps(preparsed, caps) == HIDP_STATUS_SUCCESS;
    HidD_FreePreparsedData(preparsed);
    return ok;
}

}  // namespace kvx::vibrella
