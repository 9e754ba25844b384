// HID device sets, attributes and capabilities over hidraw (see platform/hid.h).
#include "platform/hid.h"

#include <dirent.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/hid_device_node.h"
#include "platform/posix/hid_report_descriptor.h"
#include "platform/posix/kernel_object.h"
#include "platform/posix/native_file.h"
#include "platform/win32.h"

// Layout of the capabilities handed out as preparsed data.
struct _HIDP_PREPARSED_DATA {
    // Set to kPreparsedMagic when HidD_GetPreparsedData builds the object and zeroed just before
    // HidD_FreePreparsedData deletes it; that function and HidP_GetCaps refuse a pointer whose
    // field holds any other value.
    uint32_t magic;
    // A copy of the layout parsed from the device's report descriptor; HidP_GetCaps reads its
    // usage, usage page and the three report lengths.
    kvx::platform::HidReportLayout layout;
};

namespace kvx::platform {
namespace {

// The HID interface class {4D1E55B2-F16F-11CF-88CB-001111000030}.
constexpr GUID kHidGuid = {
    0x4D1E55B2u, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr uint32_t kPreparsedMagic = 0x48494450u;  // "HIDP"
// readLayout fails for a descriptor file longer than this.
constexpr size_t kMaxDescriptorBytes = 4096;       // the kernel's limit for a descriptor

// Compares field by field, with the eight Data4 bytes compared through memcmp.
bool sameGuid(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

// KVX_HID_ROOT is prefixed to every device and sysfs path; when it is unset the prefix is empty,
// so the paths become "/dev" and "/sys/class/hidraw".
std::string hidRoot() {
    const char* root = getenv("KVX_HID_ROOT");
    return root == nullptr ? std::string() : std::string(root);
}

std::string devDirectory() {
    return hidRoot() + "/dev";
}
std::string classDirectory() {
    return hidRoot() + "/sys/class/hidraw";
}

// "hidraw<N>" -> N; -1 for any other name.
long nodeNumber(const std::string& name) {
    const std::string prefix = "hidraw";
    // The name must be longer than the prefix, so a bare "hidraw" gives -1 as well.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    long n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // Any non-digit gives -1, as does a digit arriving once n already exceeds 1000000, which
        // keeps n * 10 from overflowing; "hidraw12" gives 1 and then 12.
        if (name[i] < '0' || name[i] > '9' || n > 1000000) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Reads 512-byte chunks until end of file or until the size passes limit; the result may overshoot
// limit by up to one chunk, but then false is returned. A file of exactly limit bytes is accepted.
bool readFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->clear();
    char buffer[512];
    while (in && bytes->size() <= limit) {
        in.read(buffer, sizeof(buffer));
        bytes->insert(bytes->end(), buffer, buffer + in.gcount());
    }
    return bytes->size() <= limit;
}

std::string realPath(const std::string& path) {
    // With a null buffer realpath allocates the result, which is freed once copied; a missing path
    // yields an empty string.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string result(resolved);
    free(resolved);
    return result;
}

// The class-directory entry of a hidraw node path, or empty when the path is not one.
std::string classEntryOfNode(const std::string& path) {
    // Symbolic links are resolved first, so a link to a hidraw node is accepted and the check
    // below uses the node's real name and directory.
    std::string full = realPath(path);
    if (full.empty()) return std::string();
    size_t slash = full.rfind('/');
    std::string name = full.substr(slash + 1);
    if (nodeNumber(name) < 0) return std::string();
    std::string dev = realPath(devDirectory());
    // The node's directory must equal the resolved dev directory exactly, not merely start with
    // it.
    if (dev.empty() || full.compare(0, slash, dev) != 0 || slash != dev.size())
        return std::string();
    std::string entry = classDirectory() + "/" + name;
    // Returns the unresolved class path, and only when that entry exists.
    return realPath(entry).empty() ? std::string() : entry;
}

bool readIds(const std::string& entry, uint16_t* vendor, uint16_t* product) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(entry + "/device/uevent", 65536, &bytes)) return false;
    // A leading newline lets the search below match HID_ID on the file's first line as well.
    std::string text = "\n" + std::string(bytes.begin(), bytes.end());
    size_t at = text.find("\nHID_ID=");
    if (at == std::string::npos) return false;
    at += 1;
    // HID_ID=<bus>:<vendor>:<product>, each hexadecimal.
    unsigned long v = 0, p = 0;
    // at now points past the newline, and 7 skips the "HID_ID=" key. For
    // "HID_ID=0003:00001234:00005678" the bus is skipped, v becomes 0x1234 and p becomes 0x5678.
    const char* s = text.c_str() + at + 7;
    char* end = nullptr;
    strtoul(s, &end, 16);  // the bus
    if (end == s || *end != ':') return false;
    s = end + 1;
    v = strtoul(s, &end, 16);
    if (end == s || *end != ':') return false;
    s = end + 1;
    p = strtoul(s, &end, 16);
    if (end == s) return false;
    *vendor = static_cast<uint16_t>(v);
    *product = static_cast<uint16_t>(p);
    return true;
}

bool readLayout(const std::string& entry, HidReportLayout* layout) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(entry + "/device/report_descriptor", kMaxDescriptorBytes, &bytes))
        return false;
    return parseHidReportDescriptor(bytes.data(), bytes.size(), layout);
}

// The class-directory entry behind an open device handle, or empty.
std::string classEntryOfHandle(HANDLE device) {
    // Maps the handle to its descriptor and resolves that through /proc/self/fd, so only a handle
    // opened on a hidraw node under the dev directory yields an entry.
    std::shared_ptr<NativeFile> file = lookupHandleAs<NativeFile>(device);
    if (!file) return std::string();
    return classEntryOfNode("/proc/self/fd/" + std::to_string(file->nativeDescriptor()));
}

// paths is sorted by node number; the index of a path in it is the value
// SetupDiEnumDeviceInterfaces stores in Reserved.
class DeviceSet : public KernelObject {
  public:
    std::vector<std::string> paths;
};

}  // namespace

bool isHidDeviceNode(const std::string& path, bool* numbered) {
    // Paths without "hidraw" are refused before any filesystem calls. A node whose descriptor
    // cannot be read still counts as HID, with *numbered set false.
    if (path.find("hidraw") == std::string::npos) return false;  // spares other opens the look
    std::string entry = classEntryOfNode(path);
    if (entry.empty()) return false;
    HidReportLayout layout;
    *numbered = readLayout(entry, &layout) && layout.numbered;
    return true;
}

}  // namespace kvx::platform

using namespace kvx::platform;

extern "C" void HidD_GetHidGuid(LPGUID guid) {
    if (guid != nullptr) *guid = kHidGuid;
}

extern "C" HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, LPCSTR, HWND, DWORD flags) {
    // Only the HID class with DIGCF_DEVICEINTERFACE is served.
    if (classGuid == nullptr || !sameGuid(*classGuid, kHidGuid) ||
        (flags & DIGCF_DEVICEINTERFACE) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<DeviceSet> set;
    try {
        set = std::make_shared<DeviceSet>();
        std::vector<std::pair<long, std::string>> nodes;
        // A missing class directory produces an empty set rather than an error.
        if (DIR* dir = ::opendir(classDirectory().c_str())) {
            while (dirent* item = ::readdir(dir)) {
                long n = nodeNumber(item->d_name);
                if (n < 0) continue;
                std::string path = devDirectory() + "/" + item->d_name;
                // Skips class entries with no matching node in the dev directory.
                if (::access(path.c_str(), F_OK) != 0) continue;  // not present
                nodes.emplace_back(n, path);
            }
            ::closedir(dir);
        }
        // Pairs sort by node number first, so hidraw2 comes before hidraw10, which plain string
        // order would reverse.
        std::sort(nodes.begin(), nodes.end());
        for (auto& node : nodes) set->paths.push_back(std::move(node.second));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = registerHandle(std::move(set));
    return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

extern "C" BOOL SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA,
                                            const GUID* classGuid, DWORD index,
                                            PSP_DEVICE_INTERFACE_DATA data) {
    std::shared_ptr<DeviceSet> set = lookupHandleAs<DeviceSet>(handle);
    // An unknown handle returns FALSE here without setting a last error.
    if (!set) return FALSE;
    if (data == nullptr || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    if (classGuid == nullptr || !sameGuid(*classGuid, kHidGuid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (index >= set->paths.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    data->InterfaceClassGuid = kHidGuid;
    data->Flags = 1;  // SPINT_ACTIVE
    // Reserved carries the index into paths, which SetupDiGetDeviceInterfaceDetailA reads back.
    data->Reserved = index;
    return TRUE;
}

extern "C" BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA data,
                                                 PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail,
                                                 DWORD detailSize, LPDWORD requiredSize,
                                                 PSP_DEVINFO_DATA) {
    std::shared_ptr<DeviceSet> set = lookupHandleAs<DeviceSet>(handle);
    if (!set) return FALSE;
    if (data == nullptr || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) ||
        data->Reserved >= set->paths.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string& path = set->paths[data->Reserved];
    // The header up to DevicePath plus the path and its terminator; for "/dev/hidraw3" that is the
    // offset plus 12.
    const size_t needed = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1;
    // Reported before the buffer checks, so a call with a null detail learns the size it needs.
    if (requiredSize != nullptr) *requiredSize = static_cast<DWORD>(needed);
    if (detail != nullptr && detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    if (detail == nullptr || detailSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    return TRUE;
}

extern "C" BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle) {
    if (!lookupHandleAs<DeviceSet>(handle)) return FALSE;
    // The type check above keeps this from unregistering a handle of another kind.
    return unregisterHandle(handle) ? TRUE : FALSE;
}

extern "C" BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) {
    if (attributes == nullptr) return FALSE;
    std::string entry = classEntryOfHandle(device);
    uint16_t vendor = 0, product = 0;
    if (entry.empty() || !readIds(entry, &vendor, &product)) return FALSE;
    attributes->Size = sizeof(HIDD_ATTRIBUTES);
    attributes->VendorID = vendor;
    attributes->ProductID = product;
    // No version is read from sysfs, so this is always 0.
    attributes->VersionNumber = 0;
    return TRUE;
}

extern "C" BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* data) {
    if (data == nullptr) return FALSE;
    *data = nullptr;
    std::string entry = classEntryOfHandle(device);
    HidReportLayout layout;
    if (entry.empty() || !readLayout(entry, &layout)) return FALSE;
    // The preparsed object is owned by the caller and released through HidD_FreePreparsedData.
    auto* preparsed = new (std::nothrow) _HIDP_PREPARSED_DATA{kPreparsedMagic, layout};
    if (preparsed == nullptr) return FALSE;
    *data = preparsed;
    return TRUE;
}

extern "C" BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA data) {
    if (data == nullptr || data->magic != kPreparsedMagic) return FALSE;
    data->magic = 0;
    delete data;
    return TRUE;
}

extern "C" NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps) {
    if (data == nullptr || caps == nullptr || data->magic != kPreparsedMagic) {
        return HIDP_STATUS_INVALID_PREPARSED_DATA;
    }
    // Every capability not set below stays zero; exactly one link collection node is reported.
    memset(caps, 0, sizeof(*caps));
    caps->Usage = data->layout.usage;
    caps->UsagePage = data->layout.usagePage;
    caps->InputReportByteLength = data->layout.inputLength;
    caps->OutputReportByteLength = data->layout.outputLength;
    caps->FeatureReportByteLength = data->layout.featureLength;
    caps->NumberLinkCollectionNodes = 1;
    return HIDP_STATUS_SUCCESS;
}
