/*
 * Derives the names of one dictionary's kernel objects from its path by turning backslashes into
 * slashes; the mutex and semaphore names add fixed suffixes to the lock name.
 */
#include "kvxlang/dict/kernel_names.h"

#include <algorithm>

namespace kvxlang {

namespace {

constexpr size_t kMaxLockName = 260;
// 250 characters plus the 10 of "/LNG2mutex" give 260, the same limit as a lock name.
constexpr size_t kMaxMutexStem = 250;

}  // namespace

std::string sectionNameOf(const std::string& path) {
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string lockNameOf(const std::string& path) {
    std::string name = path.substr(0, kMaxLockName);
    if (name.size() > 1) std::replace(name.begin() + 1, name.end(), '\\', '/');
    return name;
}

std::string lockMutexNameOf(const std::string& lockName) {
    return lockName.substr(0, kMaxMutexStem) + "/LNG2mutex";
}

std::string lockSemaphoreNameOf(const std::string& lockName) {
    return lockName + "/LNG2readers";
}

}  // namespace kvxlang
