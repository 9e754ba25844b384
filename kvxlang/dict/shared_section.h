// A named section of the paging file, shared by every process that attaches to its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace kvxlang {

class SharedSection {
  public:
    SharedSection() = default;
    virtual ~SharedSection();
    SharedSection(const SharedSection&) = delete;
    SharedSection& operator=(const SharedSection&) = delete;

    // Creates the section named after `path` (backslashes become slashes), or attaches to it
    // when it exists, and maps all of it read-write. `existed` tells which. A section that
    // exists with a smaller size is refused. 0 or LNG2RET_NOMEM.
    virtual int32_t create(const std::string& path, size_t size, bool* existed);
    // Unmaps the view and closes the mapping; the section lives on while others hold it.
    virtual void close();

    uint8_t* view() const { return view_; }
    size_t size() const { return size_; }

  private:
    uint8_t* view_ = nullptr;
    HANDLE mapping_ = nullptr;
    size_t size_ = 0;
};

}  // namespace kvxlang
