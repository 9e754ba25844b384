// Thread-local storage slots.
//
// A slot's value in a thread is valid only for the allocation of the slot it was stored
// under: every TlsAlloc starts a new generation, so a slot that is freed and handed out again
// reads as null in every thread, as a fresh slot should.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "platform/posix/suspension.h"
#include "platform/win32.h"

namespace {

constexpr DWORD kSlotCount = 1088;  // as many as Windows offers

struct SlotTable {
    std::mutex lock;
    std::array<bool, kSlotCount> used{};
    // Read without the lock by TlsGetValue/TlsSetValue; 0 means free.
    std::array<std::atomic<uint32_t>, kSlotCount> generation{};
    uint32_t nextGeneration = 1;
};

SlotTable& slots() {
    static SlotTable* table = new SlotTable;  // outlives every static destructor
    return *table;
}

struct Cell {
    void* value = nullptr;
    uint32_t generation = 0;
};

thread_local std::unique_ptr<std::array<Cell, kSlotCount>> tCells;

// The generation of an allocated slot, or 0 (last error set) for an index that is not.
uint32_t liveGeneration(DWORD index) {
    uint32_t generation = index < kSlotCount ? slots().generation[index].load() : 0;
    if (generation == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return generation;
}

}  // namespace

extern "C" DWORD TlsAlloc(void) {
    kvx::platform::InternalSection section;
    SlotTable& table = slots();
    std::lock_guard<std::mutex> guard(table.lock);
    for (DWORD index = 0; index < kSlotCount; ++index) {
        if (table.used[index]) continue;
        table.used[index] = true;
        uint32_t generation = table.nextGeneration++;
        if (table.nextGeneration == 0) table.nextGeneration = 1;
        table.generation[index].store(generation);
        return index;
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

extern "C" BOOL TlsFree(DWORD index) {
    kvx::platform::InternalSection section;
    SlotTable& table = slots();
    std::lock_guard<std::mutex> guard(table.lock);
    if (index >= kSlotCount || !table.used[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    table.used[index] = false;
    table.generation[index].store(0);
    return TRUE;
}

extern "C" LPVOID TlsGetValue(DWORD index) {
    uint32_t generation = liveGeneration(index);
    if (generation == 0) return nullptr;
    SetLastError(ERROR_SUCCESS);
    if (!tCells) return nullptr;
    const Cell& cell = (*tCells)[index];
    return cell.generation == generation ? cell.value : nullptr;
}

extern "C" BOOL TlsSetValue(DWORD index, LPVOID value) {
    uint32_t generation = liveGeneration(index);
    if (generation == 0) return FALSE;
    if (!tCells) {
        if (value == nullptr) return TRUE;
        tCells.reset(new (std::nothrow) std::array<Cell, kSlotCount>());
        if (!tCells) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    (*tCells)[index] = Cell{value, generation};
    return TRUE;
}
