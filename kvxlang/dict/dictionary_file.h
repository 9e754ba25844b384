// The common part of the two dictionary kinds: the full path that names the dictionary's
// shared objects, the mapped contents and a reference count. A handle's dictionary manager
// creates the objects; every user of one (the handle's slots, a word call naming a slot)
// holds a reference, and the last release destroys it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/win32.h"

namespace kvxlang {

class DictionaryFile {
  public:
    DictionaryFile();
    virtual ~DictionaryFile();
    DictionaryFile(const DictionaryFile&) = delete;
    DictionaryFile& operator=(const DictionaryFile&) = delete;

    // Opens the dictionary at `path`; 0 or an LNG2RET_ code.
    virtual int32_t open(const char* path) = 0;
    virtual void close() = 0;
    // Raise and lower the reference count under the object's lock; both return the new count.
    virtual LONG addRef();
    virtual LONG release();

    const std::string& fullPath() const { return fullPath_; }

  protected:
    // Resolves `path` into fullPath_ (at most MAX_PATH - 1 characters); false on failure.
    bool resolveFullPath(const char* path);

    std::string fullPath_;

  private:
    CRITICAL_SECTION lock_;
    LONG refCount_ = 1;
};

// A counted reference to a dictionary object: copying raises the count, dropping lowers it,
// and the last one destroys the object (destroying closes it).
template <typename T>
class DictionaryRef {
  public:
    DictionaryRef() = default;
    // Takes over the reference that a freshly created object starts with.
    static DictionaryRef adopt(T* dictionary) {
        DictionaryRef ref;
        ref.dictionary_ = dictionary;
        return ref;
    }
    DictionaryRef(const DictionaryRef& other) : dictionary_(other.dictionary_) {
        if (dictionary_ != nullptr) dictionary_->addRef();
    }
    DictionaryRef(DictionaryRef&& other) noexcept
        : dictionary_(std::exchange(other.dictionary_, nullptr)) {}
    DictionaryRef& operator=(DictionaryRef other) noexcept {
        std::swap(dictionary_, other.dictionary_);
        return *this;
    }
    ~DictionaryRef() { reset(); }

    void reset() {
        T* dictionary = std::exchange(dictionary_, nullptr);
        if (dictionary != nullptr && dictionary->release() == 0) delete dictionary;
    }
    T* get() const { return dictionary_; }
    T* operator->() const { return dictionary_; }
    T& operator*() const { return *dictionary_; }
    explicit operator bool() const { return dictionary_ != nullptr; }

  private:
    T* dictionary_ = nullptr;
};

}  // namespace kvxlang
