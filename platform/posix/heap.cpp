// Heaps on top of malloc. Every block carries a header naming its heap and its requested size,
// so that HeapSize is exact, HeapReAlloc can zero the grown tail, a block freed through the
// wrong heap is refused, and HeapDestroy can release the blocks a private heap still holds.
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/posix/suspension.h"
#include "platform/win32.h"

namespace {

constexpr uint64_t kLiveMagic = 0x4b56584845415021ull;  // "KVXHEAP!"
constexpr uint64_t kDeadMagic = 0x4445414448454150ull;

struct PrivateHeap;

struct alignas(16) BlockHeader {
    uint64_t magic;
    PrivateHeap* heap;  // null: the process heap
    SIZE_T size;
    BlockHeader* prev;
    BlockHeader* next;
};

struct PrivateHeap {
    std::mutex lock;
    BlockHeader* blocks = nullptr;
    SIZE_T total = 0;
    SIZE_T maximum = 0;  // 0: no limit
};

// The process heap's handle is the address of this object; no block points to it.
char processHeapTag;

std::mutex& registryLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::unordered_set<PrivateHeap*>& registry() {
    static auto* r = new std::unordered_set<PrivateHeap*>;
    return *r;
}

bool isProcessHeap(HANDLE heap) {
    return heap == static_cast<HANDLE>(&processHeapTag);
}

bool isLiveHeap(PrivateHeap* heap) {
    kvx::platform::InternalSection section;
    std::lock_guard<std::mutex> guard(registryLock());
    return registry().count(heap) != 0;
}

// Resolves a handle: sets *priv (null for the process heap); false for an unknown handle.
bool resolve(HANDLE handle, PrivateHeap** priv) {
    if (isProcessHeap(handle)) {
        *priv = nullptr;
        return true;
    }
    auto* heap = static_cast<PrivateHeap*>(handle);
    if (heap == nullptr || !isLiveHeap(heap)) return false;
    *priv = heap;
    return true;
}

BlockHeader* headerOf(LPCVOID block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block))) - 1;
}

void link(PrivateHeap* heap, BlockHeader* h) {
    h->prev = nullptr;
    h->next = heap->blocks;
    if (heap->blocks) heap->blocks->prev = h;
    heap->blocks = h;
}

void unlink(PrivateHeap* heap, BlockHeader* h) {
    if (h->prev)
        h->prev->next = h->next;
    else
        heap->blocks = h->next;
    if (h->next) h->next->prev = h->prev;
}

bool fits(PrivateHeap* heap, SIZE_T current, SIZE_T bytes) {
    if (bytes > SIZE_MAX / 2) return false;
    if (heap == nullptr || heap->maximum == 0) return true;
    return heap->total - current + bytes <= heap->maximum;
}

}  // namespace

extern "C" HANDLE GetProcessHeap(void) {
    return static_cast<HANDLE>(&processHeapTag);
}

extern "C" LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
    kvx::platform::InternalSection section;  // the heap locks are the layer's own
    PrivateHeap* heap;
    if (!resolve(handle, &heap)) return nullptr;
    std::unique_lock<std::mutex> guard;
    if (heap) guard = std::unique_lock<std::mutex>(heap->lock);
    if (!fits(heap, 0, bytes)) return nullptr;
    auto* h = static_cast<BlockHeader*>((flags & HEAP_ZERO_MEMORY)
                                            ? calloc(1, sizeof(BlockHeader) + bytes)
                                            : malloc(sizeof(BlockHeader) + bytes));
    if (!h) return nullptr;
    h->magic = kLiveMagic;
    h->heap = heap;
    h->size = bytes;
    h->prev = h->next = nullptr;
    if (heap) {
        link(heap, h);
        heap->total += bytes;
    }
    return h + 1;
}

extern "C" LPVOID HeapReAlloc(HANDLE handle, DWORD flags, LPVOID block, SIZE_T bytes) {
    kvx::platform::InternalSection section;  // the heap locks are the layer's own
    PrivateHeap* heap;
    if (!resolve(handle, &heap) || block == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::unique_lock<std::mutex> guard;
    if (heap) guard = std::unique_lock<std::mutex>(heap->lock);
    BlockHeader* h = headerOf(block);
    if (h->magic != kLiveMagic || h->heap != heap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SIZE_T old = h->size;
    if (!fits(heap, old, bytes)) return nullptr;
    if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
        if (bytes > old) return nullptr;  // shrinking in place is always possible
        if (heap) heap->total -= old - bytes;
        h->size = bytes;
        return block;
    }
    if (heap) unlink(heap, h);
    auto* n = static_cast<BlockHeader*>(realloc(h, sizeof(BlockHeader) + bytes));
    if (!n) {
        if (heap) link(heap, h);
        return nullptr;
    }
    if ((flags & HEAP_ZERO_MEMORY) && bytes > old)
        memset(reinterpret_cast<char*>(n + 1) + old, 0, bytes - old);
    n->size = bytes;
    if (heap) {
        link(heap, n);
        heap->total = heap->total - old + bytes;
    }
    return n + 1;
}

extern "C" BOOL HeapFree(HANDLE handle, DWORD, LPVOID block) {
    kvx::platform::InternalSection section;  // the heap locks are the layer's own
    PrivateHeap* heap;
    if (!resolve(handle, &heap)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block == nullptr) return TRUE;
    std::unique_lock<std::mutex> guard;
    if (heap) guard = std::unique_lock<std::mutex>(heap->lock);
    BlockHeader* h = headerOf(block);
    if (h->magic != kLiveMagic || h->heap != heap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (heap) {
        unlink(heap, h);
        heap->total -= h->size;
    }
    h->magic = kDeadMagic;
    free(h);
    return TRUE;
}

extern "C" SIZE_T HeapSize(HANDLE handle, DWORD, LPCVOID block) {
    kvx::platform::InternalSection section;  // the heap locks are the layer's own
    PrivateHeap* heap;
    if (!resolve(handle, &heap) || block == nullptr) return static_cast<SIZE_T>(-1);
    std::unique_lock<std::mutex> guard;
    if (heap) guard = std::unique_lock<std::mutex>(heap->lock);
    const BlockHeader* h = headerOf(block);
    if (h->magic != kLiveMagic || h->heap != heap) return static_cast<SIZE_T>(-1);
    return h->size;
}

extern "C" HANDLE HeapCreate(DWORD, SIZE_T initialSize, SIZE_T maximumSize) {
    kvx::platform::InternalSection section;  // the heap locks are the layer's own
    if (maximumSize != 0 && initialSize > maximumSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* heap = new (std::nothrow) PrivateHeap;
    if (!heap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    heap->maximum = maximumSize;
    try {
        std::lock_guard<std::mutex> guard(registryLock());
        registry().insert(heap);
    } catch (const std::bad_alloc&) {
        delete heap;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return heap;
}

extern "C" BOOL HeapDestroy(HANDLE handle) {
    kvx::platform::InternalSection section;  // the heap locks are the layer's own
    auto* heap = static_cast<PrivateHeap*>(handle);
    {
        std::lock_guard<std::mutex> guard(registryLock());
        if (isProcessHeap(handle) || heap == nullptr || registry().erase(heap) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    for (BlockHeader* h = heap->blocks; h;) {
        BlockHeader* next = h->next;
        h->magic = kDeadMagic;
        free(h);
        h = next;
    }
    delete heap;
    return TRUE;
}
