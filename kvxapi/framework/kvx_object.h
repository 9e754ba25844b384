// KvxObject: the root of every class of the library.
//
// It carries the heap its allocations come from (the process heap unless a private heap is
// given) and records failures in the calling thread's last-error slot. Operations return true
// on success; on failure they record a KVXERR_ code and return false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace kvx::api {

class KvxObject {
  public:
    explicit KvxObject(HANDLE heap = nullptr) : heap_(heap) {}
    virtual ~KvxObject() = default;
    KvxObject(const KvxObject&) = delete;
    KvxObject& operator=(const KvxObject&) = delete;

    // The heap of this object's allocations: the one given, or the process heap.
    virtual HANDLE heap() const;
    // Null with KVXERR_NOMEM recorded on failure.
    virtual void* alloc(size_t bytes, DWORD flags);
    // Null with KVXERR_NOMEM recorded on failure; the old block then stays valid.
    virtual void* realloc(void* block, size_t bytes, DWORD flags);
    // A null block is accepted.
    virtual bool free(void* block);

  protected:
    void setHeap(HANDLE heap) { heap_ = heap; }
    // Records code in the calling thread's last-error slot and returns false.
    static bool fail(uint32_t code);

  private:
    HANDLE heap_;
};

}  // namespace kvx::api
