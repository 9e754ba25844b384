// Conversion between multi-byte text (code page 932, Shift_JIS as Windows maps it) and UTF-16.
//
// Semantics follow the Win32 functions: a source length of -1 includes the terminator; a
// destination size of 0 asks for the size needed; too small a destination fails with
// ERROR_INSUFFICIENT_BUFFER; without MB_ERR_INVALID_CHARS invalid input becomes the default
// character (U+30FB for code page 932, U+FFFD for UTF-8); WideCharToMultiByte uses "?" for
// characters with no Shift_JIS form and reports it through usedDefaultChar. CP_ACP and
// CP_OEMCP on this platform are 932; CP_UTF8 is supported too.
#pragma once
#if !defined(_WIN32)
#include "platform/types.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u
#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u
#define WC_ERR_INVALID_CHARS 0x00000080u

#ifdef __cplusplus
extern "C" {
#endif
PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes,
                                     LPWSTR dst, int dstChars);
PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars,
                                     LPSTR dst, int dstBytes, LPCSTR defaultChar,
                                     LPBOOL usedDefaultChar);
#ifdef __cplusplus
}
#endif

#endif
