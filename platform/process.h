// Process snapshots and termination: the Toolhelp walk over the running processes.
//
// On POSIX the snapshot is taken from /proc when it is created. An entry's szExeFile is the
// path of the process's executable (as /proc/<pid>/exe names it, without a " (deleted)"
// suffix), or, when that link cannot be read, the program name from its command line.
// OpenProcess refuses (ERROR_ACCESS_DENIED) a process that runs under another user, as
// Windows does for an ordinary user, so a caller can never end someone else's process.
#pragma once
#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on
#else
#include "platform/types.h"

#define TH32CS_SNAPPROCESS 0x00000002u
#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define ERROR_NO_MORE_FILES 18u

typedef struct tagPROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[MAX_PATH];
} PROCESSENTRY32, *LPPROCESSENTRY32;

#ifdef __cplusplus
extern "C" {
#endif
// Only TH32CS_SNAPPROCESS is supported; INVALID_HANDLE_VALUE on failure.
PLATFORM_API HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// Both require entry->dwSize >= sizeof(PROCESSENTRY32) (ERROR_INVALID_PARAMETER otherwise)
// and fail with ERROR_NO_MORE_FILES past the last entry. A path longer than szExeFile is cut
// at a character boundary and always terminated.
PLATFORM_API BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
PLATFORM_API BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);
// The handle refers to the process id; inherit is accepted and ignored.
PLATFORM_API HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
// Ends the process (it cannot choose its exit code on POSIX: it is killed).
PLATFORM_API BOOL TerminateProcess(HANDLE process, UINT exitCode);
PLATFORM_API DWORD GetCurrentProcessId(void);
// Compares two strings ignoring the case of ASCII letters: <0, 0 or >0.
PLATFORM_API int lstrcmpiA(LPCSTR a, LPCSTR b);
#ifdef __cplusplus
}
#endif

#endif
