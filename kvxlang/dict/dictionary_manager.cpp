/*
 * Makes the dictionary objects of one handle. start attaches the manager's shared section. Each
 * open call allocates without throwing and adopts the object's starting reference at once, so an
 * early return from a failed open destroys the object. Only a successful open moves the reference
 * into the caller's out.
 */
#include "kvxlang/dict/dictionary_manager.h"

#include <new>

#include "kvxlang/kvxlang.h"

namespace kvxlang {

namespace {

constexpr char kManagerSectionName[] = "kvxlangMan";
constexpr size_t kManagerSectionBytes = 65535;

}  // namespace

DictionaryManager::~DictionaryManager() = default;

int32_t DictionaryManager::start() {
    bool existed = false;
    return section_.create(kManagerSectionName, kManagerSectionBytes, &existed);
}

int32_t DictionaryManager::openSystem(const char* path, SystemDictionaryRef* out) {
    // Resetting first releases any earlier reference, so the caller holds nothing after a failure.
    out->reset();
    auto* dictionary = new (std::nothrow) SystemDictionaryFile;
    if (dictionary == nullptr) return LNG2RET_NOMEM;
    SystemDictionaryRef ref = SystemDictionaryRef::adopt(dictionary);
    const int32_t code = dictionary->open(path);
    if (code != 0) return code;  // the reference destroys it
    *out = std::move(ref);
    return 0;
}

void DictionaryManager::releaseSystem(SystemDictionaryRef* dictionary) {
    dictionary->reset();
}

int32_t DictionaryManager::openUser(const char* path, UserDictionaryRef* out, bool create) {
    out->reset();
    auto* dictionary = new (std::nothrow) UserDictionaryFile;
    if (dictionary == nullptr) return LNG2RET_NOMEM;
    UserDictionaryRef ref = UserDictionaryRef::adopt(dictionary);
    int32_t code = dictionary->open(path);
    // Only a failure to open the file leads to creating one. Other failures from open are returned
    // unchanged.
    if (code == LNG2RET_OPENFILE && create) code = dictionary->create(path);
    if (code != 0) return code;
    *out = std::move(ref);
    return 0;
}

void DictionaryManager::releaseUser(UserDictionaryRef* dictionary) {
    dictionary->reset();
}

}  // namespace kvxlang
