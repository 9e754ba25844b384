// Thread message queues: posting across threads, peeking, waiting and dispatching.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32.h"

namespace {

constexpr DWORD kGenerous = 10000;  // ms: never reached unless something hangs

std::vector<UINT> drain(HWND window, UINT first, UINT last) {
    std::vector<UINT> seen;
    MSG message;
    while (PeekMessageA(&message, window, first, last, PM_REMOVE)) seen.push_back(message.message);
    return seen;
}

TEST(MessageTest, PeekFiltersAndKeepsOrder) {
    HWND window = kvxCreateMessageWindow(nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 11, 12));
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 2, 0, 0));
    ASSERT_TRUE(PostMessageA(window, WM_USER + 3, 0, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_APP, 0, 0));  // a thread message to ourselves

    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, 12);
    // PM_NOREMOVE left it there; the filters pick out the rest.
    EXPECT_EQ(drain(reinterpret_cast<HWND>(-1), 0, 0), (std::vector<UINT>{WM_USER + 2, WM_APP}));
    EXPECT_EQ(drain(window, WM_USER + 3, WM_USER + 9), (std::vector<UINT>{WM_USER + 3}));
    EXPECT_EQ(drain(nullptr, 0, 0), (std::vector<UINT>{WM_USER + 1}));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(MessageTest, PostingToAThreadWithoutQueueOrToAFullQueueFails) {
    EXPECT_FALSE(PostThreadMessageA(0xFFFFFFF0u, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);

    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes our queue
    int posted = 0;
    while (PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0) && posted < 20000) ++posted;
    EXPECT_EQ(posted, 10000);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(drain(nullptr, 0, 0).size(), 10000u);
}

// A worker in the engine's style: waits on a quit event and its queue, removes messages.
struct Worker {
    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    std::vector<UINT> received;  // touched by the worker only until joined
    std::vector<DWORD> results;
    std::atomic<int> count{0};
    std::thread thread;

    Worker() {
        thread = std::thread([this] {
            window = kvxCreateMessageWindow(nullptr);
            SetEvent(ready);
            for (;;) {
                DWORD result = MsgWaitForMultipleObjects(1, &quit, FALSE, kGenerous, QS_ALLEVENTS);
                results.push_back(result);
                if (result != WAIT_OBJECT_0 + 1) break;
                MSG message;
                while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                    received.push_back(message.message);
                    count.fetch_add(1);
                }
            }
        });
        WaitForSingleObject(ready, kGenerous);
    }
    ~Worker() {
        if (thread.joinable()) thread.join();
        CloseHandle(quit);
        CloseHandle(ready);
    }
};

TEST(MessageTest, MsgWaitWakesForPostedMessagesAndEvents) {
    Worker worker;
    for (UINT i = 0; i < 50; ++i) ASSERT_TRUE(PostMessageA(worker.window, WM_USER + i, 0, 0));
    for (int i = 0; i < 10000 && worker.count.load() < 50; ++i) Sleep(1);
    SetEvent(worker.quit);
    worker.thread.join();
    std::vector<UINT> expected;
    for (UINT i = 0; i < 50; ++i) expected.push_back(WM_USER + i);
    EXPECT_EQ(worker.received, expected);
    ASSERT_FALSE(worker.results.empty());
    EXPECT_EQ(worker.results.back(), WAIT_OBJECT_0);  // the quit event, not a time-out
    // The window went with its thread.
    EXPECT_FALSE(IsWindow(worker.window));
    EXPECT_FALSE(PostMessageA(worker.window, WM_USER, 0, 0));
}

TEST(MessageTest, MsgWaitResultsWithoutBlocking) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    struct Case {
        bool signalled;
        bool posted;
        DWORD mask;
        DWORD expected;
    };
    const Case kCases[] = {
        {false, false, QS_ALLINPUT, WAIT_TIMEOUT},
        {false, true, QS_ALLINPUT, WAIT_OBJECT_0 + 1},
        {false, true, QS_POSTMESSAGE, WAIT_OBJECT_0 + 1},
        {false, true, QS_KEY, WAIT_TIMEOUT},       // posted messages are not asked for
        {true, true, QS_ALLINPUT, WAIT_OBJECT_0},  // handles come first
    };
    for (const Case& c : kCases) {
        if (c.signalled) SetEvent(event);
        if (c.posted) PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, c.mask), c.expected);
        ResetEvent(event);
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT),
              static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, 0x80000000u), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(event);
}

std::atomic<int> procedureCalls{0};

LRESULT CALLBACK countingProcedure(HWND, UINT message, WPARAM wParam, LPARAM) {
    procedureCalls.fetch_add(1);
    return static_cast<LRESULT>(message + wParam);
}

TEST(MessageTest, GetMessageBlocksUntilPostedAndEndsAtQuit) {
    procedureCalls = 0;
    std::atomic<DWORD> id{0};
    std::vector<LRESULT> dispatched;
    int getResult = -2;
    std::thread loop([&] {
        HWND window = kvxCreateMessageWindow(countingProcedure);
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        PostMessageA(window, WM_USER, 5, 0);
        id = GetCurrentThreadId();
        BOOL got;
        while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
            dispatched.push_back(DispatchMessageA(&message));
        }
        getResult = got;
    });
    while (id.load() == 0) Sleep(1);
    ASSERT_TRUE(PostThreadMessageA(id, WM_USER + 1, 0, 0));  // a thread message: no procedure
    ASSERT_TRUE(PostThreadMessageA(id, WM_QUIT, 0, 0));
    loop.join();
    EXPECT_EQ(getResult, 0);
    EXPECT_EQ(dispatched, (std::vector<LRESULT>{WM_USER + 5, 0}));
    EXPECT_EQ(procedureCalls.load(), 1);
}

}  // namespace
