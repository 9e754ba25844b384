// Threads, the calling thread's identity, Sleep and thread-local storage slots.
//
// A thread is started suspended or running and is known by a HANDLE (signalled when it ends)
// and a non-zero id. SuspendThread really stops a running thread: the thread is interrupted
// by a signal and parks until its suspend count returns to 0. As on Windows, suspending a
// thread that holds a lock others need (a critical section, the C library's allocator lock)
// blocks those others until it is resumed; a thread inside this layer's own bookkeeping
// parks only when it leaves it, and a thread blocked in a wait of this layer parks when the
// wait ends, before it returns to its own code. A thread that blocks the suspend signal
// (SIGRTMIN + 3) cannot be suspended.
//
// TerminateThread cannot end a POSIX thread safely, so a terminated thread is frozen
// instead: it never runs its own code again, its handle becomes signalled with the given
// exit code, mutexes it owned are abandoned and its message queue is dropped. Those last
// steps happen only once the thread has stopped (parked, or inside this layer where it takes
// nothing more): as on Windows, termination may still be under way when TerminateThread
// returns - wait on the handle to know it is over. Its stack
// and anything it held (memory, critical sections) stay as they were - as on Windows, where
// termination also skips every cleanup.
#pragma once
#if !defined(_WIN32)
#include "platform/types.h"

#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#define STILL_ACTIVE 259u
#define MAXIMUM_SUSPEND_COUNT 127
#define TLS_MINIMUM_AVAILABLE 64
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu

#ifndef ERROR_SIGNAL_REFUSED
#define ERROR_SIGNAL_REFUSED 156u
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259u
#endif

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

#ifdef __cplusplus
extern "C" {
#endif
// flags: 0, CREATE_SUSPENDED, STACK_SIZE_PARAM_IS_A_RESERVATION; others are refused with
// ERROR_INVALID_PARAMETER. stackSize 0 takes the default. threadId may be null.
PLATFORM_API HANDLE CreateThread(LPVOID security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                 LPVOID parameter, DWORD flags, LPDWORD threadId);
// The C run time's thread starter: the handle as an integer, 0 on failure.
PLATFORM_API uintptr_t _beginthreadex(void* security, unsigned stackSize,
                                      unsigned(WINAPI* start)(void*), void* parameter,
                                      unsigned flags, unsigned* threadId);
PLATFORM_API void _endthreadex(unsigned exitCode) __attribute__((noreturn));
// Both return the previous suspend count, or (DWORD)-1 on failure. Suspending fails with
// ERROR_SIGNAL_REFUSED past MAXIMUM_SUSPEND_COUNT and with ERROR_ACCESS_DENIED once the
// thread has ended. SuspendThread returns once the thread is parked (or will park on leaving
// this layer), or after two seconds if the thread has not taken the signal by then.
PLATFORM_API DWORD SuspendThread(HANDLE thread);
PLATFORM_API DWORD ResumeThread(HANDLE thread);
// Freezes the thread (see above). A thread that has already ended keeps its exit code.
// Returns once the thread has stopped, or after two seconds if it has not taken the signal by
// then; its handle is signalled as soon as it stops.
PLATFORM_API BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// STILL_ACTIVE while the thread runs, then its exit code.
PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Ends the calling thread; the stack is unwound (destructors run).
PLATFORM_API void ExitThread(DWORD exitCode) __attribute__((noreturn));
PLATFORM_API DWORD GetCurrentThreadId(void);
// 0 yields the processor; INFINITE never returns.
PLATFORM_API void Sleep(DWORD milliseconds);

// Thread-local storage: 1,088 slots, each null in every thread when allocated.
// TlsGetValue sets the last error to ERROR_SUCCESS on success, so that a stored null can be
// told from a failure. Indexes not allocated are refused with ERROR_INVALID_PARAMETER.
PLATFORM_API DWORD TlsAlloc(void);
PLATFORM_API LPVOID TlsGetValue(DWORD index);
PLATFORM_API BOOL TlsSetValue(DWORD index, LPVOID value);
PLATFORM_API BOOL TlsFree(DWORD index);
#ifdef __cplusplus
}
#endif

#endif
