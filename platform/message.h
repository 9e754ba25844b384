// Per-thread message queues and the minimal windows that name them.
//
// Every thread started by this layer has a message queue from its start; any other thread
// gets one when it first calls PeekMessageA, GetMessageA, MsgWaitForMultipleObjects or
// kvxCreateMessageWindow. A queue holds at most 10,000 posted messages; posting to a full
// queue fails with ERROR_NOT_ENOUGH_QUOTA. A thread's queue and windows go away when the
// thread ends.
//
// There is no window system: kvxCreateMessageWindow makes a window handle bound to the
// calling thread's queue, so that PostMessageA can address that thread, optionally with a
// window procedure that DispatchMessageA calls.
#pragma once
#if !defined(_WIN32)
#include "platform/types.h"

typedef struct HWND__* HWND;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // milliseconds of a monotonic clock at posting
    POINT pt;    // always 0, 0
} MSG, *LPMSG;

#define WM_NULL 0x0000u
#define WM_QUIT 0x0012u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
#define QS_HOTKEY 0x0080u
#define QS_ALLPOSTMESSAGE 0x0100u
#define QS_RAWINPUT 0x0400u
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400u
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444u
#endif
#ifndef ERROR_NOT_ENOUGH_QUOTA
#define ERROR_NOT_ENOUGH_QUOTA 1816u
#endif

#ifdef __cplusplus
extern "C" {
#endif
// Posts to the queue of the thread that owns the window; a null window posts a thread
// message to the calling thread. ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
PLATFORM_API BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// ERROR_INVALID_THREAD_ID when the thread has no message queue.
PLATFORM_API BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Filters: window null takes every message of the thread, (HWND)-1 only thread messages,
// otherwise that window's; first == last == 0 takes every message number, otherwise
// first <= message <= last. Messages come out in the order they were posted.
// flags: PM_REMOVE or PM_NOREMOVE, optionally with PM_NOYIELD. TRUE when a message was found.
PLATFORM_API BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT flags);
// Waits for a matching message and removes it: 0 for WM_QUIT, -1 on error, else non-zero.
PLATFORM_API BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last);
// Calls the procedure of the message's window, if it has one, and returns its result;
// 0 otherwise (thread messages, windows without a procedure).
PLATFORM_API LRESULT DispatchMessageA(const MSG* message);
PLATFORM_API void PostQuitMessage(int exitCode);
// A wait on up to MAXIMUM_WAIT_OBJECTS - 1 handles that also ends, with WAIT_OBJECT_0 + count,
// while a posted message is waiting in the calling thread's queue and wakeMask includes
// QS_POSTMESSAGE or QS_ALLPOSTMESSAGE. Handles are looked at first, in index order. With
// waitAll the wait ends (WAIT_OBJECT_0) when every object is signalled and a message waits.
// A message already in the queue counts, whether or not it was seen before.
PLATFORM_API DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                             DWORD milliseconds, DWORD wakeMask);
// Only the owner thread may destroy a window; messages still queued for it are discarded.
PLATFORM_API BOOL DestroyWindow(HWND window);
PLATFORM_API BOOL IsWindow(HWND window);

// A window bound to the calling thread's queue, with an optional procedure for
// DispatchMessageA. Null (ERROR_NOT_ENOUGH_MEMORY) when it cannot be made.
PLATFORM_API HWND kvxCreateMessageWindow(WNDPROC procedure);
#ifdef __cplusplus
}
#endif

#endif
