// KvxThread: an object with a thread of its own that runs its run() operation.
//
// The thread shares ownership of its object: start() hands the thread a reference, which it
// drops when run() has returned. The object therefore outlives its thread whatever the owner
// does, and a thread that does not answer can be given up (abandon) instead of being killed
// in the middle of its work; it ends on its own later and releases the object then.
// Objects must be owned by a std::shared_ptr for start() to succeed.
#pragma once

#include <atomic>
#include <memory>

#include "kvxapi/framework/kernel_object.h"

namespace kvx::api {

class KvxThread : public KvxKernelObject, public std::enable_shared_from_this<KvxThread> {
  public:
    KvxThread() = default;

    // Starts a new thread running run(). Refused with KVXERR_BUSY while a thread started
    // before is still running; KVXERR_CREATEOBJECT when the thread cannot be created or the
    // object is not owned by a std::shared_ptr.
    bool start(DWORD creationFlags, unsigned stackSize, void* security);
    // KVXERR_SYSTEM on failure (also when there is no thread).
    bool resume();
    bool suspend();
    // Lets a running thread go on alone: the handle is closed and the thread forgotten. The
    // thread keeps this object alive until run() returns.
    void abandon();
    // True while the thread started last has not ended.
    bool isRunning();
    // True when called on the thread started last.
    bool isCurrentThread() const;
    DWORD threadId() const { return threadId_.load(std::memory_order_acquire); }

  protected:
    // The thread body; its result is the thread's exit code.
    virtual uint32_t run() = 0;

  private:
    static unsigned WINAPI entry(void* argument);

    std::atomic<DWORD> threadId_{0};
};

}  // namespace kvx::api
