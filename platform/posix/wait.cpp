#include "platform/posix/wait_core.h"
#include "platform/win32.h"

extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return kvx::platform::waitForObjects(1, &handle, false, milliseconds, false,
                                         kvx::platform::MessageFilter{}, false);
}

extern "C" DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                        DWORD milliseconds) {
    return kvx::platform::waitForObjects(count, handles, waitAll != FALSE, milliseconds, false,
                                         kvx::platform::MessageFilter{}, false);
}
