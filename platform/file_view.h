// A whole file mapped read-only under a name: every holder of the name (every handle of this
// process, and on Windows every process) shares one mapping of the file. Built on the calls
// of win32.h, so the same code serves both systems.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace kvx::platform {

struct FileView {
    HANDLE mapping = nullptr;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

enum class FileViewStatus {
    kMapped,
    kCannotOpen,  // missing, unreadable, empty, or 4 GiB and more (offsets are 32-bit)
    kNoMemory,    // no mapping or no view
};

// Maps the file at `fullPath` whole under `mappingName`. A mapping that already exists under
// the name is used; the view then still covers exactly the file as measured now, so a shorter
// mapping found under the name fails here instead of letting reads run past its end.
inline FileViewStatus mapWholeFile(const char* fullPath, const char* mappingName, FileView* view) {
    *view = FileView{};
    DWORD flags = FILE_ATTRIBUTE_READONLY;
#ifdef FILE_FLAG_RANDOM_ACCESS
    flags |= FILE_FLAG_RANDOM_ACCESS;
#endif
    HANDLE file = CreateFileA(fullPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileViewStatus::kCannotOpen;
    DWORD sizeHigh = 0;
    SetLastError(ERROR_SUCCESS);  // a size of 0xFFFFFFFF is told from a failure by the error
    const DWORD sizeLow = GetFileSize(file, &sizeHigh);
    if ((sizeLow == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) || sizeHigh != 0 ||
        sizeLow == 0) {
        CloseHandle(file);
        return FileViewStatus::kCannotOpen;
    }
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, mappingName);
    CloseHandle(file);
    if (mapping == nullptr) return FileViewStatus::kNoMemory;
    const void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeLow);
    if (data == nullptr) {
        CloseHandle(mapping);
        return FileViewStatus::kNoMemory;
    }
    view->mapping = mapping;
    view->data = static_cast<const uint8_t*>(data);
    view->size = sizeLow;
    return FileViewStatus::kMapped;
}

// Unmaps the view and closes the mapping; false when either failed. The view is emptied.
inline bool unmapFileView(FileView* view) {
    bool ok = true;
    if (view->data != nullptr) ok = UnmapViewOfFile(view->data) != FALSE;
    if (view->mapping != nullptr) ok = CloseHandle(view->mapping) != FALSE && ok;
    *view = FileView{};
    return ok;
}

}  // namespace kvx::platform
