// Writing the files the engine maps (system dictionary, wave dictionary).
//
// Every tool that writes such a file goes through replaceFile: the new contents go to a
// temporary file next to the target, which is then renamed over it. A running engine that
// has the old file mapped keeps reading the old pages; rewriting the file in place would
// take them from under its views (a read of a lost page ends the process). A failure leaves
// the old file as it was and no partial output behind.
#pragma once

#include <stddef.h>

#include <string>

namespace kvx::tools {

// Replaces the file at `path` with `size` bytes from `data`. False with a message when the
// file cannot be written (the target then is unchanged).
bool replaceFile(const std::string& path, const void* data, size_t size, std::string* error);

}  // namespace kvx::tools
