// What host threads queue for the worker: text items and lent wave buffers.
#include "kvxapi/engine/engine.h"
#include "kvxapi/framework/last_error.h"

namespace kvx::api {

bool KvxEngine::queueItem(uint32_t itemId, int32_t reserved, const KVX_TEXTBUFFERA* text) {
    if (!acquireApiLock(INFINITE)) return false;
    bool ok = true;
    if (notifyMode_ == KVXMODE_SYNC) {
        ok = fail(KVXERR_INVALHANDLE);
    } else if (!waveform_.hasHandle()) {
        ok = fail(KVXERR_INVALHANDLE);
    } else if ((text->kind & KVXKIND_TEXT) != 0 &&
               (linguistic_.state() & KvxLinguistic::kAnalysis) == 0) {
        ok = fail(KVXERR_INVALHANDLE);
    }
    if (ok) {
        TextItemPtr item = makeItem(itemId, reserved, text, workHeap_.heap());
        ok = item != nullptr;
        // The queue holds the item from here (a full queue is KVXERR_QUEUEFULL); it is
        // destroyed by whoever takes it off.
        if (ok && (ok = textQueue_.push(item.get()))) item.release();
    }
    releaseApiLock();
    return ok;
}

bool KvxEngine::addWaveBuffer(KVX_WAVEBUFFER* buffer) {
    if (!acquireApiLock(INFINITE)) return false;
    bool ok = true;
    if (notifyMode_ == KVXMODE_SYNC || !waveform_.hasHandle()) {
        ok = fail(KVXERR_INVALHANDLE);
    } else if (buffer->size < blockAlign_) {
        ok = fail(KVXERR_INVALPARAM);
    } else {
        ok = waveQueue_.push(buffer);
    }
    releaseApiLock();
    return ok;
}

KVX_WAVEBUFFER* KvxEngine::removeWaveBuffer() {
    return static_cast<KVX_WAVEBUFFER*>(waveQueue_.pop());
}

void KvxEngine::removeAllWaveBuffers() {
    waveQueue_.clear();
}

}  // namespace kvx::api
