// The worker's loop: waiting for work, and its share of quit, reset and stop.
#include "kvxapi/engine/engine.h"
#include "kvxapi/framework/last_error.h"

namespace kvx::api {
namespace {

// Input of every kind, for the worker's message wait.
constexpr DWORD kAllInput = QS_ALLEVENTS;

}  // namespace

uint32_t KvxEngine::run() {
    if (!gate_.wait(INFINITE)) return static_cast<uint32_t>(-1);
    if (!acknowledge_.set()) return static_cast<uint32_t>(-1);
    for (;;) {
        TextItemPtr item;
        switch (nextWorkMessage(&item)) {
            case WorkMessage::kQuit:
                onQuit();
                clearLastError();
                return 0;
            case WorkMessage::kReset:
                if (!onReset()) {
                    notify(KVXNOTIFY_ERROR, lastError(), 0);
                    return 0;
                }
                break;
            case WorkMessage::kStop:
                if (!onStop()) {
                    notify(KVXNOTIFY_ERROR, lastError(), 0);
                    return 0;
                }
                break;
            case WorkMessage::kItem:
                if (!processItem(std::move(item))) {
                    uint32_t code = lastError();
                    if (code == KVXERR_TERMINATED) {
                        // The quit request is still set: the next message ends the loop.
                        break;
                    }
                    if (code != KVXERR_STOPPED && code != KVXERR_RESET) {
                        notify(KVXNOTIFY_ERROR, code != 0 ? code : KVXERR_UNEXPECTED, 0);
                    }
                }
                break;
            case WorkMessage::kFailed:
                return 0;
        }
    }
}

KvxEngine::WorkMessage KvxEngine::nextWorkMessage(TextItemPtr* item) {
    HANDLE handles[] = {quitRequest_.handle(), resetRequest_.handle(), stopRequest_.handle(),
                        textQueue_.notEmptyEvent()};
    constexpr DWORD kCount = sizeof(handles) / sizeof(handles[0]);
    for (;;) {
        DWORD result = MsgWaitForMultipleObjects(kCount, handles, FALSE, INFINITE, kAllInput);
        if (result == WAIT_OBJECT_0 + kCount) {
            // Window messages for this thread carry no work; drop them.
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            }
            continue;
        }
        if (result >= WAIT_OBJECT_0 + kCount) {
            recordError(KVXERR_SYSTEM);
            return WorkMessage::kFailed;
        }
        if (quitRequest_.isSet()) return WorkMessage::kQuit;
        if (resetRequest_.isSet()) return WorkMessage::kReset;
        if (stopRequest_.isSet()) return WorkMessage::kStop;
        if (void* next = textQueue_.pop()) {
            item->reset(static_cast<KvxTextItem*>(next));
            return WorkMessage::kItem;
        }
    }
}

bool KvxEngine::checkInterruption() {
    if (quitRequest_.isSet()) return fail(KVXERR_TERMINATED);
    if (resetRequest_.isSet()) return fail(KVXERR_RESET);
    if (stopRequest_.isSet()) return fail(KVXERR_STOPPED);
    return true;
}

void KvxEngine::dropWork() {
    window_.clear();
    while (void* item = textQueue_.pop()) TextItemPtr(static_cast<KvxTextItem*>(item));
}

void KvxEngine::onQuit() {
    dropWork();
}

bool KvxEngine::handOver(uint32_t doneCode) {
    // First answer: the worker has let go of its work (the host then hands the buffers back
    // and re-arms the engine); the gate opens when the host is done; the second answer
    // confirms the worker runs again. A request that was issued while the work was being
    // dropped is answered in its own name, after its work is dropped too.
    uint32_t generation;
    do {
        generation = handOverIssued_.load(std::memory_order_acquire);
        dropWork();
        if (!answer(generation, 1)) return false;
    } while (handOverIssued_.load(std::memory_order_acquire) != generation);
    if (!gate_.wait(INFINITE) || !answer(generation, 2)) return false;
    return notify(doneCode, 0, 0);
}

bool KvxEngine::onReset() {
    return handOver(KVXNOTIFY_RESETDONE);
}

bool KvxEngine::onStop() {
    return handOver(KVXNOTIFY_STOPDONE);
}

}  // namespace kvx::api
