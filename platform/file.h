// Files and paths.
//
// Paths given to the A functions are in the ANSI code page (932); on POSIX they are converted
// to the file system's UTF-8 names (a path that is not valid code page 932 fails with
// ERROR_INVALID_NAME), and only '/' separates components. Failures set the last error as
// Windows does (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_FILE_EXISTS, ...). Share modes are accepted but not enforced.
#pragma once
#if !defined(_WIN32)
#include "platform/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#ifndef ERROR_USER_MAPPED_FILE
#define ERROR_USER_MAPPED_FILE 1224u
#endif

#ifdef __cplusplus
extern "C" {
#endif
// security and templateFile are accepted and ignored. INVALID_HANDLE_VALUE on failure.
PLATFORM_API HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPVOID security,
                                DWORD disposition, DWORD flags, HANDLE templateFile);
PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD bytesRead,
                           LPVOID overlapped);
PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD bytesWritten,
                            LPVOID overlapped);
// Without sizeHigh, a size of 4 GiB or more fails (INVALID_FILE_SIZE, ERROR_INVALID_PARAMETER)
// rather than returning its low half. Success sets the last error to 0.
PLATFORM_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// A negative target fails with ERROR_NEGATIVE_SEEK; without distanceHigh, a target beyond
// 0xFFFFFFFE fails. Either way the pointer stays. Success sets the last error to 0.
PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
// Fails with ERROR_USER_MAPPED_FILE while a mapping of the file is open in this process, as
// on Windows. Other processes cannot be stopped from cutting a file this process maps (a read
// of the lost pages then ends the process), so files the engine maps are never rewritten in
// place: their writers make a new file and rename it over the old one.
PLATFORM_API BOOL SetEndOfFile(HANDLE file);
PLATFORM_API BOOL FlushFileBuffers(HANDLE file);
PLATFORM_API BOOL DeleteFileA(LPCSTR path);
// Renames a file, atomically replacing an existing target with MOVEFILE_REPLACE_EXISTING
// (without it an existing target fails with ERROR_ALREADY_EXISTS). With MOVEFILE_WRITE_THROUGH
// the call returns only once the new name is on disk (the directories are synced), so a
// rewrite made by writing, flushing and renaming a new file survives a power loss whole.
// Other flags fail with ERROR_INVALID_PARAMETER; a directory is never a target.
PLATFORM_API BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
PLATFORM_API DWORD GetFileAttributesA(LPCSTR path);
// Makes path absolute against the current directory and folds "." and ".." components.
// Returns the length without the terminator; when the buffer is too small, the size needed
// including the terminator; 0 on failure.
PLATFORM_API DWORD GetFullPathNameA(LPCSTR path, DWORD bufferBytes, LPSTR buffer, LPSTR* filePart);
#ifdef __cplusplus
}
#endif

#endif
