// Creates and releases the dictionary objects of one handle.
#pragma once

#include <cstdint>

#include "kvxlang/dict/dictionary_file.h"
#include "kvxlang/dict/shared_section.h"
#include "kvxlang/dict/system_dictionary_file.h"
#include "kvxlang/dict/user_dictionary_file.h"

namespace kvxlang {

using SystemDictionaryRef = DictionaryRef<SystemDictionaryFile>;
using UserDictionaryRef = DictionaryRef<UserDictionaryFile>;

class DictionaryManager {
  public:
    DictionaryManager() = default;
    virtual ~DictionaryManager();
    DictionaryManager(const DictionaryManager&) = delete;
    DictionaryManager& operator=(const DictionaryManager&) = delete;

    // Attaches the manager's shared section "kvxlangMan"; 0 or LNG2RET_NOMEM.
    int32_t start();

    // Opens the system dictionary; 0 or the code of SystemDictionaryFile::open.
    virtual int32_t openSystem(const char* path, SystemDictionaryRef* out);
    virtual void releaseSystem(SystemDictionaryRef* dictionary);
    // Opens a user dictionary; when the file cannot be opened and `create` is set, a new
    // empty dictionary file is made instead.
    virtual int32_t openUser(const char* path, UserDictionaryRef* out, bool create);
    virtual void releaseUser(UserDictionaryRef* dictionary);

  private:
    SharedSection section_;
};

}  // namespace kvxlang
