#include "kvxapi/engine/linguistic.h"

#include <algorithm>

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
    if (lastError() == KVXERR_TIMEOUT) recordError(KVXERR_BUSY);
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
    bool locked = lock();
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

}  // namespace kvx::api
