#include "kvxapi/engine/linguistic.h"

#include <algorithm>
#include <cstring>

#include "kvxapi/engine/status_mapping.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {
namespace {

// The library's dictionary-set field that selects the analysis: 2 full, 1 reduced.
bool analysisSelector(int32_t type, uint16_t* selector) {
    switch (type) {
        case 0:
        case 1:
            *selector = 2;
            return true;
        case 2:
            *selector = 1;
            return true;
        default:
            return false;
    }
}

constexpr uint32_t kSystemDictionaryFailed = 0x1;

}  // namespace

KvxLinguistic::KvxLinguistic(const LinguisticLibrary* library) : library_(library) {
    lockCreated_ = lock_.create(false);
}

KvxLinguistic::~KvxLinguistic() {
    close();
}

bool KvxLinguistic::lock() {
    if (!lockCreated_) return fail(KVXERR_CREATEOBJECT);
    if (lock_.wait(INFINITE)) return true;
    if (lastError() == KVXERR_ABANDONED) {
        // A thread ended inside a call; the wait made us the owner. The lock is released so
        // everybody else can go on, and this call reports the abandonment.
        lock_.release();
        recordError(KVXERR_ABANDONED);
    } else if (lastError() == KVXERR_TIMEOUT) {
        recordError(KVXERR_BUSY);
    }
    return false;
}

void KvxLinguistic::unlock() {
    if (lockCreated_) lock_.release();
}

bool KvxLinguistic::hasHandle() {
    if (!lock()) return false;
    bool open = handle_ != nullptr;
    unlock();
    return open;
}

uint32_t KvxLinguistic::state() {
    if (!lock()) return 0;
    uint32_t state = state_;
    unlock();
    return state;
}

bool KvxLinguistic::open(const char* systemPath, int32_t type, uint32_t count,
                         const char* const* userPaths, uint32_t* statusOut) {
    if (!lock()) return false;
    closeLocked();
    uint32_t error = 0;
    Lng2DictionarySet set = {};
    set.systemPath = systemPath;
    count = std::min<uint32_t>(count, LNG2_USERDIC_MAX);
    uint32_t userCount = 0;
    if (userPaths != nullptr) {
        while (userCount < count && userPaths[userCount] != nullptr) {
            set.userPath[userCount] = userPaths[userCount];
            ++userCount;
        }
    }
    if (!analysisSelector(type, &set.reserved)) {
        error = KVXERR_INVALPARAM;
    } else if (systemPath == nullptr || GetFileAttributesA(systemPath) == INVALID_FILE_ATTRIBUTES) {
        if (statusOut != nullptr) *statusOut = kSystemDictionaryFailed;
        error = KVXERR_DICOPEN;
    } else if (library_ == nullptr) {
        error = KVXERR_INVALHANDLE;
    } else {
        LNG2_HANDLE handle = nullptr;
        int32_t result = library_->create(&handle, &set, 0);
        if (result < 0) {
            error = mapLinguisticStatus(result);
            if (error == 0) error = KVXERR_LNGUNKNOWN;
        } else {
            handle_ = handle;
            state_ = kAnalysis | kDictionaries;
            if (statusOut != nullptr) *statusOut = set.failed;
            if (set.failed != 0) error = KVXERR_DICOPEN;
        }
    }
    if (error == 0) {
        systemPath_ = systemPath;
        for (uint32_t i = 0; i < userCount && set.userPath[i][0] != '\0'; ++i) {
            userPaths_.emplace_back(set.userPath[i]);
        }
    }
    if (error != 0) {
        closeLocked();
        unlock();
        return fail(error);
    }
    unlock();
    return true;
}

void KvxLinguistic::closeLocked() {
    if (handle_ != nullptr && library_ != nullptr) library_->destroy(handle_);
    handle_ = nullptr;
    state_ = 0;
    systemPath_.clear();
    userPaths_.clear();
}

void KvxLinguistic::close() {
    // Closing goes on after an abandoned lock: the second attempt finds it free again.
    bool locked = lock() || (lastError() == KVXERR_ABANDONED && lock());
    closeLocked();
    if (locked) unlock();
}

bool KvxLinguistic::reset() {
    if (!lock()) return false;
    uint32_t error = 0;
    if (handle_ == nullptr || library_ == nullptr) {
        error = KVXERR_INVALHANDLE;
    } else {
        error = mapLinguisticStatus(library_->reset(handle_));
    }
    unlock();
    return error == 0 || fail(error);
}

bool KvxLinguistic::getReadingMode(ReadingMode mode, int32_t* value) {
    if (value == nullptr) return fail(KVXERR_INVALPARAM);
    if (!lock()) return false;
    bool ok = readingModeLocked(mode, value);
    unlock();
    return ok;
}

bool KvxLinguistic::readingModeLocked(ReadingMode mode, int32_t* value) {
    if (handle_ == nullptr || library_ == nullptr || library_->getProperty == nullptr) {
        return fail(KVXERR_INVALHANDLE);
    }
    int32_t property = 0;
    int32_t result = library_->getProperty(handle_, readingModeProperty(mode), &property);
    if (result != 0) return fail(mapLinguisticStatus(result));
    if (!readingModeFromProperty(mode, property, value)) return fail(KVXERR_UNEXPECTED);
    return true;
}

bool KvxLinguistic::setReadingMode(ReadingMode mode, int32_t value) {
    if (!lock()) return false;
    bool ok = setReadingModeLocked(mode, value);
    unlock();
    return ok;
}

bool KvxLinguistic::setReadingModeLocked(ReadingMode mode, int32_t value) {
    int32_t property = 0;
    if (!readingModeToProperty(mode, value, &property)) return fail(KVXERR_INVALPARAM);
    if (handle_ == nullptr || library_ == nullptr || library_->setProperty == nullptr) {
        return fail(KVXERR_INVALHANDLE);
    }
    int32_t result = library_->setProperty(handle_, readingModeProperty(mode), property);
    return result == 0 || fail(mapLinguisticStatus(result));
}

namespace {

// Copies path into a zero-filled field when it leaves room beyond its terminator.
bool copyPathField(const std::string& path, char* buffer, size_t size) {
    if (path.size() + 1 >= size) return false;
    std::memcpy(buffer, path.data(), path.size());
    return true;
}

}  // namespace

bool KvxLinguistic::getSystemPath(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return fail(KVXERR_INVALPARAM);
    std::memset(buffer, 0, size);
    if (!lock()) return false;
    bool ok = !systemPath_.empty() && copyPathField(systemPath_, buffer, size);
    unlock();
    return ok || fail(KVXERR_NOMEM);
}

bool KvxLinguistic::getUserPath(char* buffer, size_t size, uint32_t index) {
    if (buffer == nullptr || size == 0) return fail(KVXERR_INVALPARAM);
    std::memset(buffer, 0, size);
    if (!lock()) return false;
    bool ok = index >= userPaths_.size() || copyPathField(userPaths_[index], buffer, size);
    unlock();
    return ok || fail(KVXERR_NOMEM);
}

}  // namespace kvx::api
