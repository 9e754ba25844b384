#include "platform/posix/kernel_object.h"

#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/posix/suspension.h"
#include "platform/posix/test_point.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Handle values are small multiples of 4, never reused until the counter wraps, and
    // never equal to INVALID_HANDLE_VALUE or null.
    uintptr_t next = 0x1000;
};

HandleTable& table() {
    static HandleTable* t = new HandleTable;  // outlives every static destructor
    return *t;
}

}  // namespace

// Every user of the table lock is inside an internal section: a thread suspended while it
// holds the lock would block every handle call of the process, ResumeThread included.

HANDLE registerHandle(std::shared_ptr<KernelObject> object) {
    InternalSection section;
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    testPoint("handle-table");
    try {
        uintptr_t value;
        do {
            value = t.next;
            t.next += 4;
            if (t.next >= UINTPTR_MAX - 8) t.next = 0x1000;
        } while (t.objects.count(value) != 0);
        t.objects.emplace(value, std::move(object));
        return reinterpret_cast<HANDLE>(value);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
    InternalSection section;
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    testPoint("handle-table");
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool unregisterHandle(HANDLE handle) {
    // The object's destructor may take other locks of the layer (names, sections).
    InternalSection section;
    std::shared_ptr<KernelObject> released;  // destroyed outside the table lock
    HandleTable& t = table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        testPoint("handle-table");
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end()) return false;
        released = std::move(it->second);
        t.objects.erase(it);
    }
    return true;
}

}  // namespace kvx::platform

extern "C" BOOL CloseHandle(HANDLE handle) {
    if (!kvx::platform::unregisterHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
