// Names of the kernel objects that processes share for one dictionary. Kernel object names
// cannot hold backslashes, so paths are turned into names with forward slashes.
#pragma once

#include <string>

namespace kvxlang {

// The name of a section or file mapping: every backslash of the path becomes a slash.
std::string sectionNameOf(const std::string& path);

// The name of a dictionary lock: the first character stays as it is, every later backslash
// becomes a slash. At most 260 characters are used.
std::string lockNameOf(const std::string& path);

// The lock's mutex: the lock name cut to 250 characters, then "/LNG2mutex".
std::string lockMutexNameOf(const std::string& lockName);

// The lock's reader semaphore: the lock name, then "/LNG2readers". Without the suffix it
// would be the name of the dictionary's own section, and where kernel objects of every kind
// share one namespace the semaphore could never be created.
std::string lockSemaphoreNameOf(const std::string& lockName);

}  // namespace kvxlang
