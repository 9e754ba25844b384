#include "tools/common/replace_file.h"

#include <cstdio>
#include <random>

namespace kvx::tools {
namespace {

// Opens a new temporary file beside `path`; its name goes to *temporary.
std::FILE* createTemporary(const std::string& path, std::string* temporary) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(random()));
        *temporary = path + suffix;
        // "x": made here and now, never an existing file or a link someone left.
        if (std::FILE* file = std::fopen(temporary->c_str(), "wbx")) return file;
    }
    return nullptr;
}

}  // namespace

bool replaceFile(const std::string& path, const void* data, size_t size, std::string* error) {
    std::string temporary;
    std::FILE* file = createTemporary(path, &temporary);
    if (file == nullptr) {
        *error = "cannot create a temporary file beside " + path;
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        *error = "cannot write " + temporary;
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = "cannot replace " + path;
        return false;
    }
    return true;
}

}  // namespace kvx::tools
