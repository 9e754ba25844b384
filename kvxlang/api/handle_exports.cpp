// Creation, destruction and the user dictionary set of a handle.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "kvxlang/api/export_guard.h"
#include "kvxlang/api/handle.h"

using namespace kvxlang;

namespace {

// Maps the system dictionary and attaches the handle's reader to it, which checks the file
// and parses its fixed expressions. A file that is not a dictionary, or one built for other
// linguistic tables, does not open.
int32_t openSystemDictionary(Lng2Handle& handle, const char* path, bool report) {
    int32_t code = handle.dictionaryManager.openSystem(path, &handle.systemDictionaryFile);
    if (code != 0) return code;
    std::string reason;
    switch (handle.systemDictionary.attach(handle.systemDictionaryFile->view(),
                                           handle.systemDictionaryFile->size(), &reason)) {
        case SystemDictionaryStatus::kOk:
            return 0;
        case SystemDictionaryStatus::kNoMemory:
            code = LNG2RET_NOMEM;
            break;
        case SystemDictionaryStatus::kNotADictionary:
        case SystemDictionaryStatus::kTablesMismatch:
            // Said once per outer handle, like the waveform library's format messages: without
            // it a host only learns that the dictionary did not open.
            if (report) {
                std::fprintf(stderr, "kvxlang: %s: %s\n",
                             handle.systemDictionaryFile->fullPath().c_str(), reason.c_str());
            }
            code = LNG2RET_OPENFILE;
            break;
    }
    handle.dictionaryManager.releaseSystem(&handle.systemDictionaryFile);
    return code;
}

int32_t createHandle(LNG2_HANDLE* out, Lng2DictionarySet* set, int32_t nested) {
    std::unique_ptr<Lng2Handle> handle;
    try {
        handle = std::make_unique<Lng2Handle>();
    } catch (const std::bad_alloc&) {
        return LNG2RET_NOMEM;
    }
    set->failed = 0;
    if (const int32_t code = handle->dictionaryManager.start()) return code;

    if (set->systemPath != nullptr && set->systemPath[0] != '\0') {
        const int32_t code = openSystemDictionary(*handle, set->systemPath, nested == 0);
        if (code == LNG2RET_NOMEM) return code;
        if (code != 0) {
            set->failed |= 1u;
        } else {
            handle->systemDictionaryLoaded = true;
        }
    }

    for (int i = 0; i < LNG2_USERDIC_MAX; ++i) {
        const char* path = set->userPath[i];
        if (path == nullptr) continue;
        // A slot number means nothing before the handle exists.
        if (!isSlotNumber(path) && path[0] == '\0') continue;
        UserDictionaryRef dictionary;
        const int32_t code = isSlotNumber(path)
                                 ? LNG2RET_OPENFILE
                                 : handle->dictionaryManager.openUser(path, &dictionary, true);
        if (code == LNG2RET_NOMEM) return code;
        if (code != 0) {
            set->failed = static_cast<uint16_t>(set->failed | (1u << (i + 1)));
            continue;
        }
        handle->userDictionaries.append(std::move(dictionary));
    }

    if (!handle->systemDictionaryLoaded && handle->userDictionaries.size() == 0) {
        return LNG2RET_OPENFILE;
    }

    if (nested == 0) {
        // The nested handle opens the same dictionaries. It reports into a copy of the set
        // so that the caller's failure bits stay those of this handle.
        Lng2DictionarySet nestedSet = *set;
        LNG2_HANDLE inner = nullptr;
        const int32_t code = LNG2_createA(&inner, &nestedSet, 1);
        if (code != 0) return code;
        handle->nested.reset(inner);
        // The reading converter of ruby tags is built over the nested handle here once the
        // tag reader is in place.
    }

    handle->initialised = true;
    *out = handle.release();
    return 0;
}

int32_t changeUserDictionaries(Lng2Handle& handle, Lng2DictionarySet* set) {
    HandleLockGuard guard(handle.lock);
    set->failed = 0;
    UserDictionaryList replacement;
    bool anyGiven = false;
    for (int i = 0; i < LNG2_USERDIC_MAX; ++i) {
        const char* member = set->userPath[i];
        if (member == nullptr || (!isSlotNumber(member) && member[0] == '\0')) continue;
        anyGiven = true;
        UserDictionaryRef dictionary;
        int32_t code = 0;
        if (isSlotNumber(member)) {
            dictionary = handle.userDictionaries.slot(reinterpret_cast<uintptr_t>(member));
            if (!dictionary) code = LNG2RET_OPENFILE;
        } else {
            code = handle.dictionaryManager.openUser(member, &dictionary, true);
        }
        if (code != 0) {
            set->failed = static_cast<uint16_t>(set->failed | (1u << (i + 1)));
            continue;
        }
        replacement.append(std::move(dictionary));
    }
    if (anyGiven && replacement.size() == 0) return LNG2RET_OPENFILE;
    handle.userDictionaries = std::move(replacement);
    return 0;
}

}  // namespace

extern "C" {

LNG2_API int32_t LNG2_createA(LNG2_HANDLE* handle, Lng2DictionarySet* set, int32_t nested) {
    if (handle == nullptr || set == nullptr) return LNG2RET_INVALPARAM;
    *handle = nullptr;
    return guardedCall([&] { return createHandle(handle, set, nested); });
}

LNG2_API int32_t LNG2_destroy(LNG2_HANDLE handle) {
    if (handle == nullptr) return LNG2RET_INIT;
    destroyHandle(handle);
    return 0;
}

LNG2_API int32_t LNG2_changeUserDicA(LNG2_HANDLE handle, Lng2DictionarySet* set) {
    if (handle == nullptr) return LNG2RET_INIT;
    if (set == nullptr) return LNG2RET_INVALPARAM;
    return guardedCall([&] { return changeUserDictionaries(*handle, set); });
}

}  // extern "C"
