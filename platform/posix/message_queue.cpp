#include "platform/posix/message_queue.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <unordered_map>

#include "platform/win32.h"

namespace kvx::platform {
namespace {

struct WindowRecord {
    DWORD owner;
    WNDPROC procedure;
};

// Guarded by the kernel lock.
struct MessageRegistry {
    std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
    std::unordered_map<uintptr_t, WindowRecord> windows;
    // Window values are never null, (HWND)-1 or reused until the counter wraps, and never equal
    // a kernel handle (those are multiples of 4).
    uintptr_t nextWindow = 0x10002;
};

MessageRegistry& registry() {
    static MessageRegistry* r = new MessageRegistry;  // outlives every static destructor
    return *r;
}

uintptr_t windowKey(HWND window) {
    return reinterpret_cast<uintptr_t>(window);
}

const WindowRecord* findWindowLocked(HWND window) {
    auto& windows = registry().windows;
    auto it = windows.find(windowKey(window));
    return it == windows.end() ? nullptr : &it->second;
}

MessageQueue* findQueueLocked(DWORD threadId) {
    auto& queues = registry().queues;
    auto it = queues.find(threadId);
    return it == queues.end() ? nullptr : it->second.get();
}

DWORD messageTime() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

BOOL postLocked(MessageQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG posted = {};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = messageTime();
    return queue.post(posted) ? TRUE : FALSE;
}

// A window filter given by a caller: null, (HWND)-1 or an existing window.
bool filterWindowIsValid(HWND window) {
    if (window == nullptr || window == reinterpret_cast<HWND>(-1)) return true;
    if (findWindowLocked(window) != nullptr) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace

bool MessageQueue::hasMatching(const MessageFilter& filter) const {
    return std::any_of(messages_.begin(), messages_.end(),
                       [&](const MSG& message) { return filter.matches(message); });
}

bool MessageQueue::post(const MSG& message) {
    if (messages_.size() >= kCapacity) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    try {
        messages_.push_back(message);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    Waiter* waiter = waiter_;
    if (waiter != nullptr && !waiter->done && trySatisfy(*waiter)) waiter->wake.notify_one();
    return true;
}

bool MessageQueue::take(const MessageFilter& filter, bool remove, MSG* out) {
    auto it = std::find_if(messages_.begin(), messages_.end(),
                           [&](const MSG& message) { return filter.matches(message); });
    if (it == messages_.end()) return false;
    *out = *it;
    if (remove) messages_.erase(it);
    return true;
}

void MessageQueue::discardWindow(HWND window) {
    messages_.erase(std::remove_if(messages_.begin(), messages_.end(),
                                   [&](const MSG& message) { return message.hwnd == window; }),
                    messages_.end());
}

MessageQueue* queueOfCurrentThreadLocked() {
    ThreadState& self = currentThreadState();
    if (self.queue) return self.queue.get();
    auto& queues = registry().queues;
    try {
        auto it = queues.find(self.id);
        if (it == queues.end()) {
            auto queue = std::make_shared<MessageQueue>(self.id);
            it = queues.emplace(self.id, std::move(queue)).first;
        }
        self.queue = it->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return self.queue.get();
}

bool registerQueueLocked(DWORD threadId) {
    try {
        registry().queues.emplace(threadId, std::make_shared<MessageQueue>(threadId));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void dropQueueOfThreadLocked(DWORD threadId, std::shared_ptr<MessageQueue>& released) {
    MessageRegistry& r = registry();
    auto it = r.queues.find(threadId);
    if (it != r.queues.end()) {
        released = std::move(it->second);
        r.queues.erase(it);
    }
    for (auto window = r.windows.begin(); window != r.windows.end();) {
        if (window->second.owner == threadId) {
            window = r.windows.erase(window);
        } else {
            ++window;
        }
    }
}

void dropQueueLocked(ThreadState& thread, std::shared_ptr<MessageQueue>& released) {
    dropQueueOfThreadLocked(thread.id, released);
    if (thread.queue) {
        if (!released) released = std::move(thread.queue);
        thread.queue.reset();
    }
}

}  // namespace kvx::platform

using kvx::platform::InternalSection;
using kvx::platform::KernelLock;
using kvx::platform::MessageFilter;
using kvx::platform::MessageQueue;

extern "C" BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    KernelLock kernel;
    MessageQueue* queue = nullptr;
    if (window == nullptr) {
        queue = kvx::platform::queueOfCurrentThreadLocked();
        if (queue == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    } else {
        const auto* record = kvx::platform::findWindowLocked(window);
        if (record != nullptr) queue = kvx::platform::findQueueLocked(record->owner);
        if (queue == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    return kvx::platform::postLocked(*queue, window, message, wParam, lParam);
}

extern "C" BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    KernelLock kernel;
    MessageQueue* queue = kvx::platform::findQueueLocked(threadId);
    if (queue == nullptr) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return kvx::platform::postLocked(*queue, nullptr, message, wParam, lParam);
}

extern "C" BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT flags) {
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KernelLock kernel;
    if (!kvx::platform::filterWindowIsValid(window)) return FALSE;
    MessageQueue* queue = kvx::platform::queueOfCurrentThreadLocked();
    if (queue == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    MessageFilter filter{window, first, last};
    return queue->take(filter, (flags & PM_REMOVE) != 0, message) ? TRUE : FALSE;
}

extern "C" BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    MessageFilter filter{window, first, last};
    for (;;) {
        {
            KernelLock kernel;
            if (!kvx::platform::filterWindowIsValid(window)) return -1;
            MessageQueue* queue = kvx::platform::queueOfCurrentThreadLocked();
            if (queue == nullptr) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return -1;
            }
            if (queue->take(filter, true, message)) return message->message == WM_QUIT ? 0 : 1;
        }
        DWORD result =
            kvx::platform::waitForObjects(0, nullptr, false, INFINITE, true, filter, true);
        if (result == WAIT_FAILED) return -1;
    }
}

extern "C" LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr || message->hwnd == nullptr) return 0;
    WNDPROC procedure = nullptr;
    {
        KernelLock kernel;
        const auto* record = kvx::platform::findWindowLocked(message->hwnd);
        if (record != nullptr && record->owner == kvx::platform::currentThreadState().id) {
            procedure = record->procedure;
        }
    }
    // Outside the layer's lock: the procedure is the caller's own code.
    if (procedure == nullptr) return 0;
    return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

extern "C" void PostQuitMessage(int exitCode) {
    PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

extern "C" DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                           DWORD milliseconds, DWORD wakeMask) {
    constexpr DWORD kKnownMask = QS_ALLINPUT | QS_ALLPOSTMESSAGE | QS_RAWINPUT;
    if ((wakeMask & ~kKnownMask) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Posted messages are the only input there is; the other kinds never arrive.
    const bool messagesWake = (wakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) != 0;
    return kvx::platform::waitForObjects(count, handles, waitAll != FALSE, milliseconds, true,
                                         MessageFilter{}, messagesWake);
}

extern "C" BOOL DestroyWindow(HWND window) {
    KernelLock kernel;
    auto& windows = kvx::platform::registry().windows;
    auto it = windows.find(kvx::platform::windowKey(window));
    if (it == windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (it->second.owner != kvx::platform::currentThreadState().id) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (MessageQueue* queue = kvx::platform::findQueueLocked(it->second.owner)) {
        queue->discardWindow(window);
    }
    windows.erase(it);
    return TRUE;
}

extern "C" BOOL IsWindow(HWND window) {
    KernelLock kernel;
    return kvx::platform::findWindowLocked(window) != nullptr ? TRUE : FALSE;
}

extern "C" HWND kvxCreateMessageWindow(WNDPROC procedure) {
    KernelLock kernel;
    if (kvx::platform::queueOfCurrentThreadLocked() == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto& r = kvx::platform::registry();
    try {
        uintptr_t value;
        do {
            value = r.nextWindow;
            r.nextWindow += 4;
            if (r.nextWindow >= UINTPTR_MAX - 8) r.nextWindow = 0x10002;
        } while (r.windows.count(value) != 0);
        r.windows.emplace(
            value, kvx::platform::WindowRecord{kvx::platform::currentThreadState().id, procedure});
        return reinterpret_cast<HWND>(value);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}
