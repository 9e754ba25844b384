// File mappings and named shared-memory sections.
//
// A mapping is made over an open file (its pages are shared with every process that maps the
// same file) or, with INVALID_HANDLE_VALUE as the file, over the paging file: a zero-filled
// section of the given size. A named mapping is found again by its name: CreateFileMappingA
// with the name of a mapping that exists returns a handle to that mapping, ignores the file
// and size given, and sets the last error to ERROR_ALREADY_EXISTS (ERROR_SUCCESS otherwise).
//
// Names on POSIX:
// - Paging-file sections with a name are files in a directory only their user can reach
//   (mode 0700: $XDG_RUNTIME_DIR/kvx, else /dev/shm/kvx-<uid> or /tmp/kvx-<uid>), mode 0600,
//   so every process of the user, and no one else, finds them. The file name is a hash of the
//   given name; the given name itself is stored inside the file and compared on every open,
//   so no name can act as a path or reach another name's section. A file that is not the
//   user's own is refused (ERROR_ACCESS_DENIED) before anything waits on it.
// - A named section disappears when the last handle and view in all processes have gone:
//   every process that holds it keeps a shared lock on the file, and whoever drops the last
//   one removes the name. A section left behind by a process that crashed is found without
//   holders by the next opener, which discards and recreates it.
// - Attaching to a name waits only for other processes attaching to or leaving that name;
//   mappings of other names go on meanwhile.
// - Mappings of files are shared through the file itself (every process that maps the file
//   sees the same pages); their names are known only inside the process that made them.
//
// A view stays valid after its mapping handle is closed, until UnmapViewOfFile.
// Mappings are not carried across fork(): a child process execs or opens them anew.
#pragma once
#if !defined(_WIN32)
#include "platform/types.h"

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define SEC_COMMIT 0x08000000u

#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

#define ERROR_INVALID_ADDRESS 487u
#define ERROR_FILE_INVALID 1006u
#define ERROR_MAPPED_ALIGNMENT 1132u

#ifdef __cplusplus
extern "C" {
#endif
// file: a handle from CreateFileA, or INVALID_HANDLE_VALUE for a paging-file section (whose
// size must not be 0). A file mapping of size 0 covers the whole file; an empty file cannot be
// mapped (ERROR_FILE_INVALID). A read-only mapping larger than its file fails with
// ERROR_NOT_ENOUGH_MEMORY; a read-write one grows the file. security is ignored.
// Returns null on failure.
PLATFORM_API HANDLE CreateFileMappingA(HANDLE file, LPVOID security, DWORD protect, DWORD sizeHigh,
                                       DWORD sizeLow, LPCSTR name);
// Opens a named mapping; null with ERROR_FILE_NOT_FOUND when none of that name exists.
PLATFORM_API HANDLE OpenFileMappingA(DWORD access, BOOL inheritHandle, LPCSTR name);
// Maps bytes (0: to the end of the mapping) from the given offset, which must be a multiple of
// the allocation granularity, 65536 (ERROR_MAPPED_ALIGNMENT). Write access to a read-only
// mapping fails with ERROR_ACCESS_DENIED. Null on failure.
PLATFORM_API LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                                  SIZE_T bytes);
// base must be an address MapViewOfFile returned (ERROR_INVALID_ADDRESS otherwise).
PLATFORM_API BOOL UnmapViewOfFile(LPCVOID base);
#ifdef __cplusplus
}
#endif

#endif
