// KvxEngine: what stands behind a KVX_HANDLE.
//
// The engine owns the linguistic and waveform components and, when the host asked for
// notifications, the worker thread (the engine's own thread). Its lifecycle: constructed
// (nothing open), initialised by initialize() (components open, worker running), terminated
// by terminate() (everything closed). The host's reference is held between KVX_create and
// KVX_delete; the worker holds one of its own while it runs, so an engine whose worker does
// not answer in time is released only when that worker has finished.
#pragma once

#include <atomic>
#include <memory>

#include "kvxapi/engine/component_libraries.h"
#include "kvxapi/engine/linguistic.h"
#include "kvxapi/framework/event.h"
#include "kvxapi/framework/mutex.h"
#include "kvxapi/framework/private_heap.h"
#include "kvxapi/framework/thread.h"
#include "kvxapi/kvxapi.h"
#include "kvxapi/waveform/waveform.h"

namespace kvx::api {

class KvxEngine : public KvxThread {
  public:
    static constexpr DWORD kHandOverTimeout = 30000;  // milliseconds

    explicit KvxEngine(const ComponentLibraries& libraries);
    ~KvxEngine() override;

    static KvxEngine* fromHandle(KVX_HANDLE handle) { return reinterpret_cast<KvxEngine*>(handle); }
    KVX_HANDLE asHandle() { return reinterpret_cast<KVX_HANDLE>(this); }

    // Opens the components named in param and, for notification modes 1 and 2, starts the
    // worker and reports KVXNOTIFY_STARTED. A failure leaves the engine terminated.
    bool initialize(KVX_CREATEPARAMA* param);
    // Ends the worker (KVXNOTIFY_TERMINATING first) and closes everything. Refused with
    // KVXERR_BUSY on the worker thread. When the worker does not end within the hand-over
    // timeout it is left to finish alone and the call fails with KVXERR_ABANDONED; what it
    // uses is released when it ends.
    bool terminate();

    // Control of the worker. reset and stop hand the worker's work back in two phases
    // (abandon, then re-arm) bounded by the hand-over timeout; pause suspends the worker
    // outside the component locks, restart resumes it. All but reset in mode 0 fail with
    // KVXERR_INVALHANDLE there; on the worker thread they fail with KVXERR_BUSY.
    bool reset();
    bool stop();
    bool pause();
    bool restart();

    // Turns text (analysed by the linguistic component) or a phonetic symbol string (passed
    // through in whole paragraphs) into a phonetic symbol string, one piece per call, under
    // the API lock tried without waiting. The output's data is on `heap` (the process heap
    // when null); *consumed tells how many input bytes the piece took. For text input with
    // `divided` given, the divided text of the piece is stored there.
    virtual bool convert(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output,
                         uint32_t* consumed, KVX_DIVTEXTA** divided, uint32_t divideMode,
                         HANDLE heap);
    // The paths of the wave dictionary, the system dictionary and the user dictionaries.
    // Needs both components.
    virtual bool getDictStatus(KVX_DICSTATUSA* record);

    // Takes the API lock, unless a quit, reset or stop request is pending (KVXERR_TERMINATED,
    // KVXERR_RESET, KVXERR_STOPPED). A lock not obtained in time gives KVXERR_BUSY.
    bool acquireApiLock(DWORD milliseconds);
    void releaseApiLock();

    // Delivers a notification to the host's target (callback or window message).
    virtual bool notify(uint32_t code, uintptr_t param1, uintptr_t param2);
    // What notify does without a target: accepts every code.
    virtual bool defaultNotify(uint32_t code, uintptr_t param1, uintptr_t param2);

    // The host's reference, held from a successful creation to KVX_delete.
    void holdForHost(std::shared_ptr<KvxEngine> self) { hostReference_ = std::move(self); }
    std::shared_ptr<KvxEngine> releaseFromHost() { return std::move(hostReference_); }

    bool isInitialized() const { return initialized_; }
    uint32_t notifyMode() const { return notifyMode_; }
    int32_t userData() const { return userData_; }
    uint32_t messageBase() const { return messageBase_; }
    KvxLinguistic& linguistic() { return linguistic_; }
    KvxWaveform& waveform() { return waveform_; }

    // The bound of every wait for the worker to answer.
    void setHandOverTimeout(DWORD milliseconds) { handOverTimeout_ = milliseconds; }

  protected:
    // The worker body.
    uint32_t run() override;
    // The worker's share of a quit: drop every piece of work.
    virtual void onQuit();
    // The worker's half of a reset or stop hand-over.
    virtual bool onReset();
    virtual bool onStop();

    KvxEvent& quitRequest() { return quitRequest_; }

  private:
    enum class WorkMessage { kQuit, kReset, kStop, kFailed };

    WorkMessage nextWorkMessage();
    bool requestHandOver(KvxEvent& request, bool resetComponents);
    bool pauseLocked();
    bool restartLocked();
    bool handOver(uint32_t doneCode);
    bool createObjects();
    bool startWorker();
    // Asks the worker to quit and waits for it; gives it up on a timeout.
    bool endWorker();
    void resumeIfPaused();
    void cleanup();

    static constexpr uint32_t kPausedFlag = 0x2;

    KvxMutex apiLock_;
    KvxPrivateHeap workHeap_;
    KvxEvent gate_;
    KvxEvent acknowledge_;
    KvxEvent quitRequest_;
    KvxEvent resetRequest_;
    KvxEvent stopRequest_;
    KvxLinguistic linguistic_;
    KvxWaveform waveform_;
    uint32_t notifyMode_ = KVXMODE_SYNC;
    KVX_NOTIFYTARGET notifyTarget_ = {};
    int32_t userData_ = 0;
    uint32_t messageBase_ = KVX_MESSAGEBASE_DEFAULT;
    uint32_t paused_ = 0;
    DWORD handOverTimeout_ = kHandOverTimeout;
    bool initialized_ = false;
    bool apiLockCreated_ = false;
    // Set when the worker was given up: the host no longer hears from this engine.
    std::atomic<bool> abandoned_{false};
    std::shared_ptr<KvxEngine> hostReference_;
};

}  // namespace kvx::api
