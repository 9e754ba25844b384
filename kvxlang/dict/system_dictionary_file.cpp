#include "kvxlang/dict/system_dictionary_file.h"

#include "kvxlang/dict/kernel_names.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

SystemDictionaryFile::~SystemDictionaryFile() {
    close();
}

int32_t SystemDictionaryFile::open(const char* path) {
    close();
    if (!resolveFullPath(path)) return LNG2RET_OPENFILE;
    DWORD flags = FILE_ATTRIBUTE_READONLY;
#ifdef FILE_FLAG_RANDOM_ACCESS
    flags |= FILE_FLAG_RANDOM_ACCESS;
#endif
    HANDLE file = CreateFileA(fullPath_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LNG2RET_OPENFILE;
    DWORD sizeHigh = 0;
    SetLastError(ERROR_SUCCESS);  // a size of 0xFFFFFFFF is told from a failure by the error
    const DWORD sizeLow = GetFileSize(file, &sizeHigh);
    // Offsets in the file are 32-bit; a file that needs more, or an empty one, is no
    // dictionary.
    if ((sizeLow == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) || sizeHigh != 0 ||
        sizeLow == 0) {
        CloseHandle(file);
        return LNG2RET_OPENFILE;
    }
    // Named after the full path: a relative path names different files in processes with
    // different working directories, and must not find another file's mapping.
    HANDLE mapping =
        CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, sectionNameOf(fullPath_).c_str());
    CloseHandle(file);
    if (mapping == nullptr) return LNG2RET_NOMEM;
    // The view covers exactly the file as measured: a mapping found under the name that is
    // shorter fails here instead of letting reads run past its end.
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeLow);
    if (view == nullptr) {
        CloseHandle(mapping);
        return LNG2RET_NOMEM;
    }
    mapping_ = mapping;
    view_ = static_cast<const uint8_t*>(view);
    size_ = sizeLow;
    return 0;
}

void SystemDictionaryFile::close() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
    size_ = 0;
}

}  // namespace kvxlang
