// KvxFile: a file opened through the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvxapi/framework/kernel_object.h"

namespace kvx::api {

class KvxMemoryStream;

class KvxFile : public KvxKernelObject {
  public:
    KvxFile() = default;

    // Opens an existing file for reading, others may read it too. A file held before is
    // closed first. KVXERR_OPENFILE on failure (also for a null or empty path).
    bool openForReading(const char* path);
    // The file's size in bytes; KVXERR_READFILE when it cannot be told (or is 4 GiB or more).
    bool size(uint32_t* bytes);
    // Reads up to `bytes` bytes at the file position; *read is what arrived (0 at the end).
    // KVXERR_READFILE on failure.
    bool read(void* buffer, uint32_t bytes, uint32_t* read);
    // Reads the whole file from its start into stream, followed by one zero byte that is part
    // of the stream's size. KVXERR_READFILE when the file cannot be read completely.
    bool readWhole(KvxMemoryStream* stream);
};

}  // namespace kvx::api
