#include "kvxapi/framework/file_mapping.h"

#include "kvxapi/framework/file.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {

KvxFileMapping::~KvxFileMapping() {
    unmap();
}

bool KvxFileMapping::unmap() {
    const char* view = view_;
    view_ = nullptr;
    size_ = 0;
    if (view != nullptr && !UnmapViewOfFile(view)) return fail(KVXERR_SYSTEM);
    return true;
}

bool KvxFileMapping::close() {
    bool unmapped = unmap();
    return KvxKernelObject::close() && unmapped;
}

bool KvxFileMapping::mapReadOnly(KvxFile& file, uint32_t size) {
    close();
    if (!file.isOpen() || size == 0) return fail(KVXERR_CREATEOBJECT);
    // Mapping exactly the size the caller measured: if the file has shrunk since, the mapping
    // fails instead of handing out a view shorter than the size reported with it.
    HANDLE mapping = CreateFileMappingA(file.handle(), nullptr, PAGE_READONLY, 0, size, nullptr);
    if (mapping == nullptr) return fail(KVXERR_CREATEOBJECT);
    attach(mapping);
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
    if (view == nullptr) {
        KvxKernelObject::close();
        return fail(KVXERR_CREATEOBJECT);
    }
    view_ = static_cast<const char*>(view);
    size_ = size;
    return true;
}

}  // namespace kvx::api
