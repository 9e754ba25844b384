// Events, mutexes, semaphores and the waits on them.
//
// Every object is a HANDLE closed with CloseHandle. A thread waiting on an object holds a
// reference of its own, so closing the handle during the wait is safe (the wait goes on).
// Waits use the Win32 results: WAIT_OBJECT_0 + i for the object that satisfied a wait-any
// (the lowest index among those signalled), WAIT_OBJECT_0 when all objects of a wait-all
// were taken at once, WAIT_ABANDONED_0 + i when the object taken was a mutex whose owner
// ended while holding it, WAIT_TIMEOUT, and WAIT_FAILED with the last error set.
// Names: creating an object under a name that exists opens the existing object (last error
// ERROR_ALREADY_EXISTS), or fails with ERROR_INVALID_HANDLE when that object is of another
// kind. A name lives as long as some handle to its object is open. Named mutexes and
// semaphores are shared by every process of the user (and by no other user: they live in
// the private directory described in platform/mapping.h); named events are known within
// their process only. Access masks and security attributes are accepted and ignored.
//
// Between processes:
// - A process that ends (however it ends, SIGKILL included) while one of its threads owns a
//   named mutex leaves it abandoned: the next thread to take it, in any process, gets
//   WAIT_ABANDONED_0 + i and owns it.
// - Counts of a named semaphore that a process took and has not given back return to the
//   semaphore when the process ends or closes its last handle to it. (Windows keeps them
//   taken; here a reader count held by a dead process would lock writers out for good.)
// - A thread waiting for an object that another process holds looks again every few
//   milliseconds; within one process, hand-over is immediate as before.
// - As with mappings, named objects are not carried across fork(): a child process execs
//   before it uses them.
#pragma once
#if !defined(_WIN32)
#include "platform/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_ABANDONED WAIT_ABANDONED_0
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x00000002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_MODIFY_STATE 0x00000001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define SEMAPHORE_MODIFY_STATE 0x00000002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288u
#endif
#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298u
#endif

#ifdef __cplusplus
extern "C" {
#endif
// Events. An auto-reset event lets one waiter through per signal and resets itself.
PLATFORM_API HANDLE CreateEventA(LPVOID security, BOOL manualReset, BOOL initialState, LPCSTR name);
// Null with ERROR_FILE_NOT_FOUND when no event has that name.
PLATFORM_API HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
PLATFORM_API BOOL SetEvent(HANDLE event);
PLATFORM_API BOOL ResetEvent(HANDLE event);
// Releases the threads waiting at this moment (every one for a manual-reset event, one for
// an auto-reset event) and leaves the event not signalled.
PLATFORM_API BOOL PulseEvent(HANDLE event);

// Mutexes: owned by one thread at a time and re-entrant for their owner; each successful
// wait by the owner must be matched by a ReleaseMutex. A mutex still held when its owner
// thread ends is abandoned: the next thread to take it gets WAIT_ABANDONED_0 + i.
PLATFORM_API HANDLE CreateMutexA(LPVOID security, BOOL initialOwner, LPCSTR name);
PLATFORM_API HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
// Fails with ERROR_NOT_OWNER when the calling thread does not own the mutex.
PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);

// Semaphores: 0 <= initialCount <= maximumCount, maximumCount > 0.
PLATFORM_API HANDLE CreateSemaphoreA(LPVOID security, LONG initialCount, LONG maximumCount,
                                     LPCSTR name);
PLATFORM_API HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
// Adds releaseCount (> 0); fails with ERROR_TOO_MANY_POSTS, changing nothing, when the count
// would pass the maximum. previousCount may be null.
PLATFORM_API BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Waits. A thread handle is signalled once the thread has ended. milliseconds may be
// INFINITE; 0 tests without waiting. count is 1..MAXIMUM_WAIT_OBJECTS; a wait-all must not
// name one object twice (ERROR_INVALID_PARAMETER).
PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                          DWORD milliseconds);
#ifdef __cplusplus
}
#endif

#endif
