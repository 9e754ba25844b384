// The operating-system descriptor behind a file HANDLE, for the layer's own use: a file
// mapping duplicates it so that the mapping outlives the file handle, as on Windows.
#pragma once

#include <stdint.h>

#include "platform/types.h"

namespace kvx::platform {

// Implemented by the kernel object of an open file (next to KernelObject in its bases).
class NativeFile {
  public:
    // The open descriptor; owned by the file object, valid while the object lives.
    virtual int nativeDescriptor() const = 0;

  protected:
    ~NativeFile() = default;
};

// Sets the length of the open file unless a mapping of it is open in this process: Windows
// refuses that (ERROR_USER_MAPPED_FILE), and here a view would lose the pages cut off and
// kill the process that reads them. Returns ERROR_SUCCESS or the error.
DWORD setLengthUnlessMapped(int fd, uint64_t length);

}  // namespace kvx::platform
