// KvxFileMapping: a read-only view of a whole file.
#pragma once

#include <cstdint>

#include "kvxapi/framework/kernel_object.h"

namespace kvx::api {

class KvxFile;

class KvxFileMapping : public KvxKernelObject {
  public:
    KvxFileMapping() = default;
    ~KvxFileMapping() override;

    // Maps the whole of an open file read-only; a mapping held before is closed first.
    // KVXERR_CREATEOBJECT when the mapping or its view cannot be made (an empty file cannot be
    // mapped: callers that accept empty files check the size first).
    bool mapReadOnly(KvxFile& file, uint32_t size);
    // Unmaps the view and closes the mapping.
    bool close() override;

    const char* view() const { return view_; }
    uint32_t size() const { return size_; }

  private:
    bool unmap();

    const char* view_ = nullptr;
    uint32_t size_ = 0;
};

}  // namespace kvx::api
