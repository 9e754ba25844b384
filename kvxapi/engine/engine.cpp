#include "kvxapi/engine/engine.h"

#include <chrono>

#include "kvxapi/framework/last_error.h"

namespace kvx::api {
namespace {

bool isNullTarget(uint32_t mode, const KVX_NOTIFYTARGET& target) {
    return (mode & KVXMODE_CALLBACK) != 0 ? target.callback == nullptr : target.window == nullptr;
}

}  // namespace

KvxEngine::KvxEngine(const ComponentLibraries& libraries)
    : linguistic_(libraries.linguistic), waveform_(libraries.waveform) {
    apiLockCreated_ = apiLock_.create(false);
}

KvxEngine::~KvxEngine() {
    // Reached with the engine still initialised only when its worker was given up: the worker
    // has ended now (it held a reference), so what it used can go.
    if (initialized_) cleanup();
}

bool KvxEngine::createObjects() {
    if (!workHeap_.create(0, 0, 0) || !gate_.create(true, false) ||
        !acknowledge_.create(false, false) || !quitRequest_.create(true, false) ||
        !resetRequest_.create(true, false) || !stopRequest_.create(true, false)) {
        return false;
    }
    window_.clear();
    return textQueue_.initialize(0) && waveQueue_.initialize(KVX_WAVEBUFFER_MAX);
}

bool KvxEngine::initialize(KVX_CREATEPARAMA* param) {
    uint32_t error = 0;
    if (!apiLockCreated_) {
        // Without the API lock no queueing or control operation could ever succeed.
        error = KVXERR_CREATEOBJECT;
    } else if (param == nullptr) {
        error = KVXERR_INVALPARAM;
    }
    if (error != 0) return fail(error);

    if (param->components == 0) param->components = KVXCOMP_ALL;
    bool ok = createObjects();
    if (ok && (param->components & KVXCOMP_LINGUISTIC) != 0) {
        ok = linguistic_.open(param->systemDictionary, param->linguisticType, KVX_USERDIC_MAX,
                              param->userDictionaries, &param->dictionaryStatus);
    }
    if (ok) {
        if (param->waveformType == 0) param->waveformType = 3;
        if ((param->components & KVXCOMP_WAVEFORM) != 0) {
            ok = waveform_.open(param->waveDictionary, param->waveformType, param->outputFormat);
        }
    }
    if (ok && !linguistic_.hasHandle() && !waveform_.hasHandle()) ok = fail(KVXERR_INVALPARAM);
    if (ok && param->notifyMode != KVXMODE_SYNC &&
        isNullTarget(param->notifyMode, param->notifyTarget)) {
        ok = fail(KVXERR_INVALPARAM);
    }
    if (ok) ok = gate_.set();
    if (ok) {
        uint32_t mode = param->notifyMode;
        userData_ = param->userData;
        if (mode == KVXMODE_SYNC) {
            notifyTarget_ = {};
            notifyMode_ = KVXMODE_SYNC;
        } else if ((mode & KVXMODE_CALLBACK) != 0) {
            notifyTarget_ = {};
            notifyTarget_.callback = param->notifyTarget.callback;
            notifyMode_ = KVXMODE_CALLBACK;
        } else if ((mode & KVXMODE_MESSAGE) != 0) {
            uint32_t base = param->messageBase == 0 ? KVX_MESSAGEBASE_DEFAULT : param->messageBase;
            if (base < KVX_MESSAGEBASE_MIN || base > KVX_MESSAGEBASE_MAX) {
                ok = fail(KVXERR_INVALPARAM);
            } else {
                notifyTarget_ = {};
                notifyTarget_.window = param->notifyTarget.window;
                messageBase_ = base;
                notifyMode_ = KVXMODE_MESSAGE;
            }
        } else {
            ok = fail(KVXERR_INVALPARAM);
        }
    }
    if (ok && waveform_.hasHandle()) {
        WAVEFORMATEX* format = nullptr;
        ok = waveform_.getWaveFormat(&format);
        if (ok) {
            blockAlign_ = format->nBlockAlign != 0 ? format->nBlockAlign : 1;
            HeapFree(GetProcessHeap(), 0, format);
        }
    }
    if (ok) {
        initialized_ = true;
        if (notifyMode_ != KVXMODE_SYNC) ok = startWorker();
    }
    if (!ok) {
        uint32_t code = lastError();
        if (isOpen()) {
            // The worker started but did not report; it must end before its objects go.
            if (!endWorker()) return fail(KVXERR_ABANDONED);
        }
        cleanup();
        return fail(code != 0 ? code : KVXERR_UNEXPECTED);
    }
    // The engine runs whatever the host does with the notification.
    if (notifyMode_ != KVXMODE_SYNC) notify(KVXNOTIFY_STARTED, 0, 0);
    return true;
}

bool KvxEngine::startWorker() {
    if (!acknowledge_.reset()) return false;
    if (!start(0, 0, nullptr)) return false;
    if (!acknowledge_.wait(INFINITE)) {
        acknowledge_.set();
        return false;
    }
    return true;
}

bool KvxEngine::endWorker() {
    resumeIfPaused();
    quitRequest_.set();
    bool ended = wait(handOverTimeout_);
    // With the quit request set the worker takes no more buffers, so every buffer still
    // lent goes back now, also when the worker is given up.
    handBackBuffers(KVXERR_TERMINATED);
    if (!ended) {
        // The worker cannot be stopped from outside without leaving what it holds (locks,
        // heap blocks) in an unknown state. It is left to see the quit request on its own;
        // it keeps the engine alive until it ends, and the host hears nothing more.
        abandoned_.store(true, std::memory_order_release);
        abandon();
        return fail(KVXERR_ABANDONED);
    }
    KvxKernelObject::close();
    quitRequest_.reset();
    return true;
}

void KvxEngine::handBackBuffers(uint32_t error) {
    while (auto* buffer = static_cast<KVX_WAVEBUFFER*>(waveQueue_.pop())) {
        buffer->error = error;
        buffer->written = 0;
        returnWaveBuffer(buffer, 0);
    }
}

void KvxEngine::resumeIfPaused() {
    if ((paused_ & kPausedFlag) != 0 && resume()) paused_ &= ~kPausedFlag;
}

bool KvxEngine::terminate() {
    // Termination proceeds even when the lock cannot be had. A lock abandoned by a thread
    // that ended holding it is ours all the same, and is released like any other.
    bool locked = apiLockCreated_ && (apiLock_.wait(INFINITE) || lastError() == KVXERR_ABANDONED);
    if (initialized_) {
        if (notifyMode_ != KVXMODE_SYNC) {
            if (isCurrentThread()) {
                if (locked) apiLock_.release();
                return fail(KVXERR_BUSY);
            }
            notify(KVXNOTIFY_TERMINATING, 0, 0);
            if (!endWorker()) {
                // Cleanup waits for the worker's end (see the destructor).
                if (locked) apiLock_.release();
                return false;
            }
        } else {
            quitRequest_.pulse();
        }
        cleanup();
    }
    if (locked) apiLock_.release();
    return true;
}

void KvxEngine::cleanup() {
    waveform_.close();
    linguistic_.close();
    window_.clear();
    // Buffers still queued are the host's; they are dropped without notification.
    waveQueue_.close();
    while (void* item = textQueue_.pop()) TextItemPtr(static_cast<KvxTextItem*>(item));
    textQueue_.close();
    gate_.close();
    acknowledge_.close();
    quitRequest_.close();
    resetRequest_.close();
    stopRequest_.close();
    workHeap_.close();
    notifyMode_ = KVXMODE_SYNC;
    notifyTarget_ = {};
    userData_ = 0;
    messageBase_ = KVX_MESSAGEBASE_DEFAULT;
    handOverTimeout_ = kHandOverTimeout;
    blockAlign_ = 1;
    initialized_ = false;
}

bool KvxEngine::acquireApiLock(DWORD milliseconds) {
    if (!apiLockCreated_) return fail(KVXERR_CREATEOBJECT);
    // In priority order: a pending request wins over the lock.
    HANDLE handles[] = {quitRequest_.handle(), resetRequest_.handle(), stopRequest_.handle(),
                        apiLock_.handle()};
    for (HANDLE handle : handles) {
        if (handle == nullptr) return fail(KVXERR_INVALHANDLE);
    }
    DWORD result = WaitForMultipleObjects(4, handles, FALSE, milliseconds);
    switch (result) {
        case WAIT_OBJECT_0:
            return fail(KVXERR_TERMINATED);
        case WAIT_OBJECT_0 + 1:
            return fail(KVXERR_RESET);
        case WAIT_OBJECT_0 + 2:
            return fail(KVXERR_STOPPED);
        case WAIT_OBJECT_0 + 3:
            return true;
        case WAIT_ABANDONED_0 + 3:
            // The wait made us the owner; keep the lock usable for everybody else.
            apiLock_.release();
            return fail(KVXERR_ABANDONED);
        case WAIT_TIMEOUT:
            return fail(KVXERR_BUSY);
        default:
            return fail(KVXERR_SYSTEM);
    }
}

void KvxEngine::releaseApiLock() {
    apiLock_.release();
}

bool KvxEngine::requestHandOver(KvxEvent& request, bool resetComponents) {
    if (isCurrentThread()) return fail(KVXERR_BUSY);
    if (!restartLocked()) return false;
    if (!gate_.reset()) return false;
    uint32_t generation = handOverIssued_.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (!request.set()) {
        uint32_t code = lastError();
        gate_.set();
        return fail(code);
    }
    if (!waitForAnswer(generation, 1)) {
        uint32_t code = lastError();
        request.reset();
        gate_.set();
        return fail(code);
    }
    // The worker has let go of its work and waits at the gate.
    handBackBuffers(resetComponents ? KVXERR_RESET : KVXERR_STOPPED);
    if (resetComponents) {
        linguistic_.reset();
        waveform_.reset();
    }
    request.reset();
    gate_.set();
    return waitForAnswer(generation, 2);
}

bool KvxEngine::waitForAnswer(uint32_t generation, uint32_t phase) {
    const uint32_t expected = generation * 2 + phase;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(handOverTimeout_);
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        DWORD left = 0;
        if (now < deadline) {
            auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            left = static_cast<DWORD>(rest.count()) + 1;
        }
        if (!acknowledge_.wait(left)) return false;
        if (handOverAnswered_.load(std::memory_order_acquire) == expected) return true;
        // An answer to an earlier hand-over that timed out: not ours.
    }
}

bool KvxEngine::answer(uint32_t generation, uint32_t phase) {
    handOverAnswered_.store(generation * 2 + phase, std::memory_order_release);
    return acknowledge_.set();
}

bool KvxEngine::reset() {
    if (!acquireApiLock(INFINITE)) return false;
    bool ok;
    if (notifyMode_ == KVXMODE_SYNC) {
        // Without a worker only the components have state to drop; a component that is not
        // there has none.
        linguistic_.reset();
        waveform_.reset();
        ok = true;
    } else {
        ok = requestHandOver(resetRequest_, true);
    }
    releaseApiLock();
    return ok;
}

bool KvxEngine::stop() {
    if (!acquireApiLock(INFINITE)) return false;
    bool ok = notifyMode_ == KVXMODE_SYNC ? fail(KVXERR_INVALHANDLE)
                                          : requestHandOver(stopRequest_, false);
    releaseApiLock();
    return ok;
}

bool KvxEngine::pauseLocked() {
    if (notifyMode_ == KVXMODE_SYNC) return fail(KVXERR_INVALHANDLE);
    if (isCurrentThread()) return fail(KVXERR_BUSY);
    if ((paused_ & kPausedFlag) != 0) return true;
    // With both component locks held the worker cannot be inside a library call, so it is
    // never suspended holding one of them.
    if (!linguistic_.lock()) return false;
    if (!waveform_.lockState()) {
        linguistic_.unlock();
        return false;
    }
    // Nor inside an operation of its queues, whose locks every host thread that queues work
    // needs (and holds the API lock meanwhile, which restart needs).
    bool ok;
    {
        QueueLock texts(textQueue_);
        QueueLock buffers(waveQueue_);
        ok = suspend();
    }
    waveform_.unlockState();
    linguistic_.unlock();
    if (ok) paused_ |= kPausedFlag;
    return ok;
}

bool KvxEngine::pause() {
    if (!acquireApiLock(INFINITE)) return false;
    bool ok = pauseLocked();
    releaseApiLock();
    return ok;
}

bool KvxEngine::restartLocked() {
    if (notifyMode_ == KVXMODE_SYNC) return fail(KVXERR_INVALHANDLE);
    if (isCurrentThread()) return fail(KVXERR_BUSY);
    if ((paused_ & kPausedFlag) != 0) {
        if (!resume()) return false;
        paused_ &= ~kPausedFlag;
    }
    return true;
}

bool KvxEngine::restart() {
    if (!acquireApiLock(INFINITE)) return false;
    bool ok = restartLocked();
    releaseApiLock();
    return ok;
}

bool KvxEngine::notify(uint32_t code, uintptr_t param1, uintptr_t param2) {
    if (abandoned_.load(std::memory_order_acquire)) return true;
    switch (notifyMode_) {
        case KVXMODE_CALLBACK:
            if (notifyTarget_.callback == nullptr) return defaultNotify(code, param1, param2);
            try {
                notifyTarget_.callback(asHandle(), code, userData_, param1, param2);
            } catch (...) {
                return fail(KVXERR_ABANDONED);
            }
            return true;
        case KVXMODE_MESSAGE:
            if (notifyTarget_.window == nullptr) return defaultNotify(code, param1, param2);
            PostMessageA(reinterpret_cast<HWND>(notifyTarget_.window), messageBase_ + code,
                         reinterpret_cast<WPARAM>(asHandle()), static_cast<LPARAM>(param1));
            return true;
        default:
            return defaultNotify(code, param1, param2);
    }
}

bool KvxEngine::defaultNotify(uint32_t, uintptr_t, uintptr_t) {
    return true;
}

}  // namespace kvx::api
