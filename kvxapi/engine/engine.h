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
#include "kvxapi/framework/queue.h"
#include "kvxapi/framework/thread.h"
#include "kvxapi/kvxapi.h"
#include "kvxapi/pipeline/text_item.h"
#include "kvxapi/pipeline/text_window.h"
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
    // (abandon, then re-arm) bounded by the hand-over timeout, handing every lent buffer
    // back with KVXERR_RESET or KVXERR_STOPPED; reset also resets both components. pause
    // suspends the worker outside the component and queue locks, restart resumes it. All
    // but reset fail with KVXERR_INVALHANDLE in mode 0; on the worker thread they fail with
    // KVXERR_BUSY.
    bool reset();
    bool stop();
    bool pause();
    bool restart();

    // Turns text (analysed by the linguistic component) or a phonetic symbol string (passed
    // through in whole paragraphs) into a phonetic symbol string, one piece per call, under
    // the API lock tried without waiting. The output's data is on `heap` (the process heap
    // when null); *consumed tells how many input bytes the piece took. For text input with
    // `divided` given, the divided text of the piece is stored there.
    virtual bool convert(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output, uint32_t* consumed,
                         KVX_DIVTEXTA** divided, uint32_t divideMode, HANDLE heap);
    // The paths of the wave dictionary, the system dictionary and the user dictionaries.
    // Needs both components.
    virtual bool getDictStatus(KVX_DICSTATUSA* record);

    // Takes the API lock, unless a quit, reset or stop request is pending (KVXERR_TERMINATED,
    // KVXERR_RESET, KVXERR_STOPPED). A lock not obtained in time gives KVXERR_BUSY.
    bool acquireApiLock(DWORD milliseconds);
    void releaseApiLock();

    // Queues a text or phonetic item for the worker (the API lock is taken here). Needs a
    // worker, the waveform component and, for text, the linguistic component
    // (KVXERR_INVALHANDLE otherwise).
    bool queueItem(uint32_t itemId, int32_t reserved, const KVX_TEXTBUFFERA* text);
    // Lends a wave buffer to the worker; KVXERR_QUEUEFULL beyond 64, KVXERR_INVALPARAM for a
    // buffer smaller than one sample frame of the output format.
    bool addWaveBuffer(KVX_WAVEBUFFER* buffer);
    // Takes the oldest lent buffer back without notification; null when none is lent.
    KVX_WAVEBUFFER* removeWaveBuffer();
    void removeAllWaveBuffers();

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

    // Makes an item of a text record on `heap`; null on failure.
    virtual TextItemPtr makeItem(uint32_t itemId, int32_t reserved, const KVX_TEXTBUFFERA* text,
                                 HANDLE heap);
    // Speaks one item and every later queued item that joins it in the analysis window.
    virtual bool processItem(TextItemPtr first);
    // Speaks one phonetic symbol string into lent buffers, tagged with where its text came
    // from.
    virtual bool synthesizeToBuffers(const KVX_TEXTBUFFERA& phonetic,
                                     const KvxSegmentInfo& segment);
    // The next lent buffer, waiting for one without limit; null when a quit, reset or stop
    // request came first (KVXERR_TERMINATED, KVXERR_RESET, KVXERR_STOPPED).
    virtual KVX_WAVEBUFFER* takeWaveBuffer(DWORD milliseconds);
    // Hands a buffer back to the host (KVXNOTIFY_WAVEBUFFER).
    virtual bool returnWaveBuffer(KVX_WAVEBUFFER* buffer, uint32_t reserved);

    KvxEvent& quitRequest() { return quitRequest_; }

  private:
    enum class WorkMessage { kQuit, kReset, kStop, kItem, kFailed };
    struct ItemRun;

    WorkMessage nextWorkMessage(TextItemPtr* item);
    // Polls the three requests: false with KVXERR_TERMINATED, KVXERR_RESET or
    // KVXERR_STOPPED when one is pending.
    bool checkInterruption();
    // Drops every piece of work: the window and the queued items.
    void dropWork();
    // One analysis pass over the window in the run's phase, or over all of it when `whole`.
    bool analyzeWindow(ItemRun& run, bool whole, uint32_t* consumed);
    bool refill(ItemRun& run, uint32_t* added);
    void retire(ItemRun& run, uint32_t consumed);
    void finishRun(ItemRun& run, bool succeeded);
    // Hands every queued buffer back with `error`.
    void handBackBuffers(uint32_t error);
    // The host's side of one phase of a hand-over: waits for the worker's answer to
    // request `generation`, ignoring answers to earlier requests.
    bool waitForAnswer(uint32_t generation, uint32_t phase);
    // The worker's answer to the request it is serving.
    bool answer(uint32_t generation, uint32_t phase);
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
    KvxQueue textQueue_;
    KvxQueue waveQueue_;
    KvxTextWindow window_;
    // Bytes of one sample frame of the output format; every buffer fill is a multiple of it.
    uint32_t blockAlign_ = 1;
    // Hand-overs are numbered, and the worker's acknowledgements name the hand-over and phase
    // they answer, so an answer that comes after its hand-over timed out is never taken for
    // the answer to a later one.
    std::atomic<uint32_t> handOverIssued_{0};
    std::atomic<uint32_t> handOverAnswered_{0};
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
