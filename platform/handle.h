// Kernel handles: CloseHandle for every object the layer hands out as a HANDLE.
#pragma once
#if !defined(_WIN32)
#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif
// Fails with ERROR_INVALID_HANDLE for a handle that is not open.
PLATFORM_API BOOL CloseHandle(HANDLE handle);
#ifdef __cplusplus
}
#endif

#endif
