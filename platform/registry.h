// The registry: keys under the machine's and the user's roots, holding named values.
//
// On POSIX the registry is a tree of directories: HKEY_LOCAL_MACHINE under
// /var/lib/kvx/registry, HKEY_CURRENT_USER under $XDG_CONFIG_HOME/kvx/registry (by default
// ~/.config), both under $KVX_REGISTRY_ROOT instead when it is set. A key is a directory
// (names compared without regard to ASCII case, stored in lower case, '\' between levels);
// a value is a file "<name>.value" holding a 32-bit little-endian type and then the data,
// replaced as a whole on every write so a reader never sees half a value.
#pragma once
#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/types.h"

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;

#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu
#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u
#define ERROR_MORE_DATA 234u
#define ERROR_BADKEY 1010u

#ifdef __cplusplus
extern "C" {
#endif
// Results are ERROR_SUCCESS or an error code (ERROR_FILE_NOT_FOUND for a missing key or
// value, ERROR_ACCESS_DENIED when the store cannot be written, ERROR_INVALID_PARAMETER).
PLATFORM_API LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access,
                                PHKEY result);
PLATFORM_API LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass,
                                  DWORD options, REGSAM access, LPVOID security, PHKEY result,
                                  LPDWORD disposition);
// With data null, or too small (ERROR_MORE_DATA), *dataSize receives the size needed.
PLATFORM_API LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                                   LPBYTE data, LPDWORD dataSize);
PLATFORM_API LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                                 const BYTE* data, DWORD dataSize);
PLATFORM_API LONG RegDeleteValueA(HKEY key, LPCSTR name);
PLATFORM_API LONG RegCloseKey(HKEY key);
#ifdef __cplusplus
}
#endif

#endif
