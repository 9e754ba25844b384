// The calling thread's last error: the code of the last failure recorded on that thread.
//
// Every operation of the library that fails records its code here before returning false;
// the exports read it back to form their result. A success does not clear it.
#pragma once

#include <cstdint>

namespace kvx::api {

void recordError(uint32_t code);
uint32_t lastError();
// Sets the slot to 0; used by the worker when it ends on a quit request.
void clearLastError();

}  // namespace kvx::api
