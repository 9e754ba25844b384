#include "kvxlang/dict/system_dictionary_file.h"

#include "kvxlang/dict/kernel_names.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

SystemDictionaryFile::~SystemDictionaryFile() {
    close();
}

int32_t SystemDictionaryFile::open(const char* path) {
    close();
    if (!resolveFullPath(path)) return LNG2RET_OPENFILE;
    // Named after the full path: a relative path names different files in processes with
    // different working directories, and must not find another file's mapping.
    switch (
        kvx::platform::mapWholeFile(fullPath_.c_str(), sectionNameOf(fullPath_).c_str(), &view_)) {
        case kvx::platform::FileViewStatus::kMapped:
            return 0;
        case kvx::platform::FileViewStatus::kCannotOpen:
            return LNG2RET_OPENFILE;
        case kvx::platform::FileViewStatus::kNoMemory:
            break;
    }
    return LNG2RET_NOMEM;
}

void SystemDictionaryFile::close() {
    kvx::platform::unmapFileView(&view_);
}

}  // namespace kvxlang
