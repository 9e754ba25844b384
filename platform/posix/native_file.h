// The operating-system descriptor behind a file HANDLE, for the layer's own use: a file
// mapping duplicates it so that the mapping outlives the file handle, as on Windows.
#pragma once

namespace kvx::platform {

// Implemented by the kernel object of an open file (next to KernelObject in its bases).
class NativeFile {
  public:
    // The open descriptor; owned by the file object, valid while the object lives.
    virtual int nativeDescriptor() const = 0;

  protected:
    ~NativeFile() = default;
};

}  // namespace kvx::platform
