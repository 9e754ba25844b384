// Whether a process runs under the same user as the caller.
#pragma once

#include "platform/win32.h"

namespace kvx::haltproc {

// True when the process belongs to the calling user. On POSIX the platform's OpenProcess
// already refuses other users' processes, so this only has work to do on Windows, where an
// administrator could otherwise open any process.
bool belongsToCallingUser(DWORD processId);

}  // namespace kvx::haltproc
