// The worker's synthesis: one phonetic symbol string spoken into the buffers the host lent.
#include "kvxapi/engine/engine.h"
#include "kvxapi/framework/last_error.h"

namespace kvx::api {

bool KvxEngine::synthesizeToBuffers(const KVX_TEXTBUFFERA& phonetic,
                                    const KvxSegmentInfo& segment) {
    if (phonetic.data == nullptr || phonetic.length == 0) return true;
    // The generation lock is held for the whole chunk, so a host generating synchronously
    // meanwhile is told the engine is busy rather than mixing into this utterance.
    while (!waveform_.lockGeneration()) {
        if (lastError() != KVXERR_BUSY) return false;
        if (!checkInterruption()) return false;
        Sleep(0);
    }
    bool ok = waveform_.prepare(phonetic.data, phonetic.length, 0, nullptr);
    KVX_WAVEBUFFER* held = nullptr;
    uint32_t status = KVXBUF_FIRST;
    while (ok) {
        if (!checkInterruption()) {
            ok = false;
            break;
        }
        held = takeWaveBuffer(INFINITE);
        if (held == nullptr) {
            ok = false;
            break;
        }
        held->written = 0;
        held->error = 0;
        held->itemId = segment.itemId;
        held->textOffset = segment.offset;
        held->chunkFlags = segment.flags;
        held->bufferStatus = status;
        uint32_t size = held->size / blockAlign_ * blockAlign_;
        uint32_t written = 0;
        bool more = false;
        if (!waveform_.generate(held->data, size, &written, &more, nullptr)) {
            ok = false;
            break;
        }
        held->written += written;
        held->bufferStatus |= more ? KVXBUF_MORE : KVXBUF_LAST;
        if (!returnWaveBuffer(held, 0)) {
            ok = false;
            break;
        }
        held = nullptr;
        Sleep(0);
        status = KVXBUF_NEXT;
        if (!more) break;
    }
    uint32_t code = ok ? 0 : lastError();
    if (code == 0 && !ok) code = KVXERR_UNEXPECTED;
    // The utterance ends here whatever happened, so the next chunk can be prepared.
    bool stopped = waveform_.stop();
    if (!ok && held != nullptr) {
        held->error = code;
        returnWaveBuffer(held, 0);
    }
    waveform_.unlockGeneration();
    if (!ok) return fail(code);
    return stopped;
}

KVX_WAVEBUFFER* KvxEngine::takeWaveBuffer(DWORD milliseconds) {
    HANDLE handles[] = {quitRequest_.handle(), resetRequest_.handle(), stopRequest_.handle(),
                        waveQueue_.notEmptyEvent()};
    for (;;) {
        DWORD result = WaitForMultipleObjects(4, handles, FALSE, milliseconds);
        switch (result) {
            case WAIT_OBJECT_0:
                fail(KVXERR_TERMINATED);
                return nullptr;
            case WAIT_OBJECT_0 + 1:
                fail(KVXERR_RESET);
                return nullptr;
            case WAIT_OBJECT_0 + 2:
                fail(KVXERR_STOPPED);
                return nullptr;
            case WAIT_OBJECT_0 + 3:
                if (void* buffer = waveQueue_.pop()) return static_cast<KVX_WAVEBUFFER*>(buffer);
                break;  // the host took it back meanwhile
            case WAIT_TIMEOUT:
                fail(KVXERR_TIMEOUT);
                return nullptr;
            default:
                fail(KVXERR_SYSTEM);
                return nullptr;
        }
    }
}

bool KvxEngine::returnWaveBuffer(KVX_WAVEBUFFER* buffer, uint32_t /*reserved*/) {
    return notify(KVXNOTIFY_WAVEBUFFER, reinterpret_cast<uintptr_t>(buffer), 0);
}

}  // namespace kvx::api
