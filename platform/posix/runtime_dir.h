// The directory that holds this user's named shared objects (sections, mutexes, semaphores).
//
// Only its user can create or remove names in it, so no other user can take a name first,
// hold its lock or swap its file. In order of preference:
//   $XDG_RUNTIME_DIR/kvx  when $XDG_RUNTIME_DIR is an absolute path to a directory owned by
//                         the user with no access for others (as the session manager makes it);
//   /dev/shm/kvx-<uid>    made by the first process of the user that needs it;
//   /tmp/kvx-<uid>        where there is no /dev/shm.
// Each candidate is opened without following a symbolic link and used only when it is a
// directory owned by the effective user with mode 0700; one that is not (made by someone
// else first, for instance) is passed over for the next.
#pragma once

#include <string>

#include "platform/types.h"

namespace kvx::platform {

// A descriptor of the directory, owned by the layer and valid until the process ends, or -1
// with ERROR_ACCESS_DENIED in *error when no candidate can be used.
int runtimeDirectory(DWORD* error);

}  // namespace kvx::platform
