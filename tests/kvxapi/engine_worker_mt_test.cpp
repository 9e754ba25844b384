// Engines with a worker: notifications in both modes, hand-overs, control from the worker,
// engines created and deleted from several threads, and a worker that does not answer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "kvxapi/framework/last_error.h"
#include "kvxapi/framework/thread.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/fake_libraries.h"

namespace kvx::api::testing {
namespace {

// A bound on waiting for something that must happen; reaching it means the test failed.
constexpr auto kPatience = std::chrono::seconds(20);

struct Note {
    KVX_HANDLE engine;
    uint32_t code;
    int32_t userData;
    DWORD thread;
};

// Notifications received by the callback, and what the callback is to do.
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Note> notes;
    // Run on the worker for a reset hand-over's notification.
    std::function<void(KVX_HANDLE)> onResetDone;

    bool waitFor(uint32_t code) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kPatience, [&] {
            for (const Note& note : notes) {
                if (note.code == code) return true;
            }
            return false;
        });
    }
    std::vector<uint32_t> codes() {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<uint32_t> result;
        for (const Note& note : notes) result.push_back(note.code);
        return result;
    }
};

Recorder* gRecorder = nullptr;

int32_t KVX_CALLBACK_CC recordNotification(KVX_HANDLE engine, uint32_t code, int32_t userData,
                                           uintptr_t, uintptr_t) {
    std::function<void(KVX_HANDLE)> action;
    {
        std::lock_guard<std::mutex> guard(gRecorder->lock);
        gRecorder->notes.push_back({engine, code, userData, GetCurrentThreadId()});
        if (code == KVXNOTIFY_RESETDONE) action = gRecorder->onResetDone;
    }
    gRecorder->changed.notify_all();
    if (action) action(engine);
    return 0;
}

class WorkerEngine : public ::testing::Test {
  protected:
    void SetUp() override { gRecorder = &recorder_; }
    void TearDown() override {
        EXPECT_EQ(fakeState().liveLinguistic.load(), 0);
        EXPECT_EQ(fakeState().liveWaveform.load(), 0);
        gRecorder = nullptr;
    }
    KVX_CREATEPARAMA callbackParam() {
        KVX_CREATEPARAMA param = syncParam(dictionary_.path());
        param.notifyMode = KVXMODE_CALLBACK;
        param.notifyTarget.callback = &recordNotification;
        return param;
    }
    TemporaryFile dictionary_;
    Recorder recorder_;
};

TEST_F(WorkerEngine, CallbackModeReportsStartAndTermination) {
    KVX_CREATEPARAMA param = callbackParam();
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    ASSERT_EQ(recorder_.codes(), std::vector<uint32_t>{KVXNOTIFY_STARTED});
    EXPECT_EQ(KVX_delete(handle), 0u);
    ASSERT_EQ(recorder_.codes(), (std::vector<uint32_t>{KVXNOTIFY_STARTED, KVXNOTIFY_TERMINATING}));
    for (const Note& note : recorder_.notes) {
        EXPECT_EQ(note.engine, handle);
        EXPECT_EQ(note.userData, 77);
        EXPECT_EQ(note.thread, GetCurrentThreadId());  // both come on the caller's thread
    }
}

TEST_F(WorkerEngine, MessageModePostsFromTheBase) {
    HWND window = kvxCreateMessageWindow(nullptr);
    ASSERT_NE(window, nullptr);
    struct Case {
        uint32_t base;
        uint32_t first;
    };
    const Case kCases[] = {{0, 0x1900}, {0x400, 0x400}, {0x7B7F, 0x7B7F}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.base);
        KVX_CREATEPARAMA param = syncParam(dictionary_.path());
        param.notifyMode = KVXMODE_MESSAGE;
        param.notifyTarget.window = window;
        param.messageBase = c.base;
        KVX_HANDLE handle = nullptr;
        ASSERT_EQ(createFake(&handle, &param), 0u);
        ASSERT_EQ(KVX_delete(handle), 0u);
        std::vector<UINT> received;
        MSG message;
        while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
            EXPECT_EQ(message.wParam, reinterpret_cast<WPARAM>(handle));
            received.push_back(message.message);
        }
        EXPECT_EQ(received, (std::vector<UINT>{c.first + KVXNOTIFY_STARTED,
                                               c.first + KVXNOTIFY_TERMINATING}));
    }
    DestroyWindow(window);
}

TEST_F(WorkerEngine, ResetAndStopHandOverToTheWorker) {
    KVX_CREATEPARAMA param = callbackParam();
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    int resets = fakeState().linguisticResets;
    EXPECT_EQ(KVX_reset(handle), 0u);
    EXPECT_TRUE(recorder_.waitFor(KVXNOTIFY_RESETDONE));
    EXPECT_EQ(fakeState().linguisticResets.load(), resets + 1);
    EXPECT_EQ(KVX_stop(handle), 0u);
    EXPECT_TRUE(recorder_.waitFor(KVXNOTIFY_STOPDONE));
    EXPECT_EQ(fakeState().linguisticResets.load(), resets + 1);  // stop keeps the components
    // Paused twice, restarted once: running again, and deletable while paused.
    EXPECT_EQ(KVX_pause(handle), 0u);
    EXPECT_EQ(KVX_pause(handle), 0u);
    EXPECT_EQ(KVX_restart(handle), 0u);
    EXPECT_EQ(KVX_reset(handle), 0u);
    EXPECT_EQ(KVX_pause(handle), 0u);
    EXPECT_EQ(KVX_delete(handle), 0u);
}

TEST_F(WorkerEngine, ControlFromTheWorkerIsRefused) {
    std::promise<std::vector<uint32_t>> results;
    recorder_.onResetDone = [&](KVX_HANDLE engine) {
        results.set_value({KVX_reset(engine), KVX_stop(engine), KVX_pause(engine),
                           KVX_restart(engine), KVX_delete(engine)});
    };
    KVX_CREATEPARAMA param = callbackParam();
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    ASSERT_EQ(KVX_reset(handle), 0u);
    std::future<std::vector<uint32_t>> refused = results.get_future();
    ASSERT_EQ(refused.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(refused.get(), std::vector<uint32_t>(5, KVXERR_BUSY));
    // The refused delete left the engine whole.
    int32_t userData = 0;
    EXPECT_EQ(KVX_getInstance(handle, &userData), 0u);
    recorder_.onResetDone = nullptr;
    EXPECT_EQ(KVX_delete(handle), 0u);
}

TEST_F(WorkerEngine, WorkerThatDoesNotAnswerIsLeftToEndOnItsOwn) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    recorder_.onResetDone = [released](KVX_HANDLE) { released.wait(); };
    KVX_CREATEPARAMA param = callbackParam();
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    ASSERT_EQ(KVX_reset(handle), 0u);
    ASSERT_TRUE(recorder_.waitFor(KVXNOTIFY_RESETDONE));  // the worker is now stuck

    KvxEngine::fromHandle(handle)->setHandOverTimeout(50);
    EXPECT_EQ(KVX_delete(handle), KVXERR_ABANDONED);
    // What the worker uses stays until it ends.
    EXPECT_EQ(fakeState().liveLinguistic.load(), 1);
    release.set_value();
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (fakeState().liveLinguistic.load() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(fakeState().liveLinguistic.load(), 0);
    // Nothing is heard after the delete returned.
    EXPECT_EQ(recorder_.codes(), (std::vector<uint32_t>{KVXNOTIFY_STARTED, KVXNOTIFY_RESETDONE,
                                                        KVXNOTIFY_TERMINATING}));
}

// Engines of every mode, created and deleted on several threads at once.
int32_t KVX_CALLBACK_CC countNotification(KVX_HANDLE, uint32_t, int32_t, uintptr_t, uintptr_t) {
    return 0;
}

TEST_F(WorkerEngine, EnginesComeAndGoOnManyThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 10;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            HWND window = kvxCreateMessageWindow(nullptr);
            for (int round = 0; round < kRounds; ++round) {
                KVX_CREATEPARAMA param = syncParam(dictionary_.path());
                param.userData = t;
                param.notifyMode = static_cast<uint32_t>((round + t) % 3);
                if (param.notifyMode == KVXMODE_CALLBACK) {
                    param.notifyTarget.callback = &countNotification;
                } else if (param.notifyMode == KVXMODE_MESSAGE) {
                    param.notifyTarget.window = window;
                }
                KVX_HANDLE handle = nullptr;
                int32_t userData = -1;
                if (createFake(&handle, &param) != 0 || KVX_getInstance(handle, &userData) != 0 ||
                    userData != t || KVX_delete(handle) != 0) {
                    ++failures;
                }
            }
            MSG message;
            while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
            }
            DestroyWindow(window);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(LastError, IsKeptPerThread) {
    std::promise<void> bothRecorded;
    std::shared_future<void> go = bothRecorded.get_future().share();
    std::atomic<int> recorded{0};
    auto body = [&](uint32_t code, uint32_t* seen) {
        recordError(code);
        if (++recorded == 2) bothRecorded.set_value();
        go.wait();  // the other thread has recorded its own code by now
        *seen = lastError();
    };
    uint32_t seenA = 0, seenB = 0;
    std::thread a(body, KVXERR_INVALHANDLE, &seenA);
    std::thread b(body, KVXERR_QUEUEFULL, &seenB);
    a.join();
    b.join();
    EXPECT_EQ(seenA, KVXERR_INVALHANDLE);
    EXPECT_EQ(seenB, KVXERR_QUEUEFULL);
}

// A thread object outlives its owner's reference while its thread runs.
class WaitingThread : public KvxThread {
  public:
    WaitingThread(std::shared_future<void> go, std::promise<void>* destroyed)
        : go_(std::move(go)), destroyed_(destroyed) {}
    ~WaitingThread() override { destroyed_->set_value(); }

  protected:
    uint32_t run() override {
        go_.wait();
        return 7;
    }

  private:
    std::shared_future<void> go_;
    std::promise<void>* destroyed_;
};

TEST(Thread, ObjectLivesUntilItsThreadEnds) {
    std::promise<void> go;
    std::promise<void> destroyed;
    std::future<void> gone = destroyed.get_future();
    auto thread = std::make_shared<WaitingThread>(go.get_future().share(), &destroyed);
    ASSERT_TRUE(thread->start(0, 0, nullptr));
    EXPECT_FALSE(thread->start(0, 0, nullptr));  // one thread at a time
    EXPECT_EQ(lastError(), KVXERR_BUSY);
    thread->abandon();
    thread.reset();
    EXPECT_EQ(gone.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    go.set_value();
    EXPECT_EQ(gone.wait_for(kPatience), std::future_status::ready);
}

TEST(Thread, StartNeedsSharedOwnership) {
    std::promise<void> go;
    std::promise<void> destroyed;
    go.set_value();
    {
        WaitingThread thread(go.get_future().share(), &destroyed);
        EXPECT_FALSE(thread.start(0, 0, nullptr));
        EXPECT_EQ(lastError(), KVXERR_CREATEOBJECT);
    }
}

}  // namespace
}  // namespace kvx::api::testing
