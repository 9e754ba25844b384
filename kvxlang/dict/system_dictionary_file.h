// The system dictionary file, mapped read-only under a name made from its full path, so
// that every handle and process shares one copy of its pages.
#pragma once

#include "kvxlang/dict/dictionary_file.h"
#include "platform/file_view.h"

namespace kvxlang {

class SystemDictionaryFile : public DictionaryFile {
  public:
    ~SystemDictionaryFile() override;

    // LNG2RET_OPENFILE when the path does not resolve or the file cannot be opened or is
    // empty; LNG2RET_NOMEM when it cannot be mapped.
    int32_t open(const char* path) override;
    void close() override;

    const uint8_t* view() const { return view_.data; }
    size_t size() const { return view_.size; }

  private:
    kvx::platform::FileView view_;
};

}  // namespace kvxlang
