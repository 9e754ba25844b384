#include "kvxlang/dict/shared_section.h"

#include "kvxlang/dict/kernel_names.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

SharedSection::~SharedSection() {
    close();
}

int32_t SharedSection::create(const std::string& path, size_t size, bool* existed) {
    close();
    *existed = false;
    if (path.empty() || size == 0 || size > 0xFFFFFFFFu) return LNG2RET_NOMEM;
    const std::string name = sectionNameOf(path);
    SetLastError(ERROR_SUCCESS);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(size), name.c_str());
    if (mapping == nullptr) return LNG2RET_NOMEM;
    const bool found = GetLastError() == ERROR_ALREADY_EXISTS;
    // The view covers the size asked for: a section of that name made smaller fails here
    // instead of letting accesses run past its end.
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (view == nullptr) {
        CloseHandle(mapping);
        return LNG2RET_NOMEM;
    }
    mapping_ = mapping;
    view_ = static_cast<uint8_t*>(view);
    size_ = size;
    *existed = found;
    return 0;
}

void SharedSection::close() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
    size_ = 0;
}

}  // namespace kvxlang
