#include "kvxlang/api/handle.h"

namespace kvxlang {

void NestedHandleDeleter::operator()(Lng2Handle* handle) const {
    LNG2_destroy(handle);
}

void destroyHandle(Lng2Handle* handle) {
    std::unique_ptr<Lng2Handle> owned(handle);
    {
        HandleLockGuard guard(owned->lock);
        owned->systemDictionary.detach();
        owned->dictionaryManager.releaseSystem(&owned->systemDictionaryFile);
        owned->userDictionaries.clear();
        owned->scanner.release();
        owned->nested.reset();
        owned->initialised = false;
    }
    // The lock is deleted with the handle.
}

}  // namespace kvxlang
