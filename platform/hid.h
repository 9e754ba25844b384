// HID devices: finding them through the device-interface set of the HID class, their
// attributes and report capabilities. Reports themselves are written and read with
// WriteFile and ReadFile on the device handle.
//
// On POSIX the devices are the kernel's hidraw nodes. The set is taken from
// $KVX_HID_ROOT/sys/class/hidraw/hidraw<N> (ids from device/uevent, capabilities from
// device/report_descriptor) with device paths $KVX_HID_ROOT/dev/hidraw<N>, listed by N;
// KVX_HID_ROOT is normally unset (the real system) and lets tests supply a device tree.
// As on Windows, every input report read from a device starts with its report id, 0 for a
// device without numbered reports (hidraw leaves that byte out; the layer puts it back), and
// a read returns one report.
#pragma once
#if defined(_WIN32)
// windows.h must come first.
// clang-format off
#include <windows.h>
#include <setupapi.h>
// clang-format on
// The HID headers of mingw-w64 declare C functions without a C++ guard.
#ifdef __cplusplus
extern "C" {
#endif
// clang-format off
#include <hidsdi.h>
#include <hidpi.h>
// clang-format on
#ifdef __cplusplus
}
#endif
#else
#include "platform/message.h"
#include "platform/types.h"

#define DIGCF_PRESENT 0x00000002u
#define DIGCF_DEVICEINTERFACE 0x00000010u
#define ERROR_NO_MORE_ITEMS 259u
#define ERROR_INVALID_USER_BUFFER 1784u
#define HIDP_STATUS_SUCCESS ((LONG)0x00110000)
#define HIDP_STATUS_INVALID_PREPARSED_DATA ((LONG)0xC0110001)

typedef uint8_t BOOLEAN;
typedef uint16_t USHORT;
typedef uint32_t ULONG;
typedef LONG NTSTATUS;

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID, *LPGUID;

typedef void* HDEVINFO;
typedef struct _SP_DEVINFO_DATA* PSP_DEVINFO_DATA;

typedef struct _SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
} SP_DEVICE_INTERFACE_DATA, *PSP_DEVICE_INTERFACE_DATA;

typedef struct _SP_DEVICE_INTERFACE_DETAIL_DATA_A {
    DWORD cbSize;
    CHAR DevicePath[1];
} SP_DEVICE_INTERFACE_DETAIL_DATA_A, *PSP_DEVICE_INTERFACE_DETAIL_DATA_A;

typedef struct _HIDD_ATTRIBUTES {
    ULONG Size;
    USHORT VendorID;
    USHORT ProductID;
    USHORT VersionNumber;
} HIDD_ATTRIBUTES, *PHIDD_ATTRIBUTES;

typedef struct _HIDP_PREPARSED_DATA* PHIDP_PREPARSED_DATA;

typedef struct _HIDP_CAPS {
    USHORT Usage;
    USHORT UsagePage;
    USHORT InputReportByteLength;
    USHORT OutputReportByteLength;
    USHORT FeatureReportByteLength;
    USHORT Reserved[17];
    USHORT NumberLinkCollectionNodes;
    USHORT NumberInputButtonCaps;
    USHORT NumberInputValueCaps;
    USHORT NumberInputDataIndices;
    USHORT NumberOutputButtonCaps;
    USHORT NumberOutputValueCaps;
    USHORT NumberOutputDataIndices;
    USHORT NumberFeatureButtonCaps;
    USHORT NumberFeatureValueCaps;
    USHORT NumberFeatureDataIndices;
} HIDP_CAPS, *PHIDP_CAPS;

#ifdef __cplusplus
extern "C" {
#endif
PLATFORM_API void HidD_GetHidGuid(LPGUID guid);
// Only the HID class with DIGCF_DEVICEINTERFACE is known; INVALID_HANDLE_VALUE otherwise.
PLATFORM_API HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, LPCSTR enumerator, HWND parent,
                                           DWORD flags);
// ERROR_NO_MORE_ITEMS past the last interface.
PLATFORM_API BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device,
                                              const GUID* classGuid, DWORD index,
                                              PSP_DEVICE_INTERFACE_DATA data);
// Without room for the path: FALSE, ERROR_INSUFFICIENT_BUFFER and the size needed.
PLATFORM_API BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                                   PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail,
                                                   DWORD detailSize, LPDWORD requiredSize,
                                                   PSP_DEVINFO_DATA device);
PLATFORM_API BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
PLATFORM_API BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes);
PLATFORM_API BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* data);
PLATFORM_API BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA data);
PLATFORM_API NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps);
#ifdef __cplusplus
}
#endif

#endif
