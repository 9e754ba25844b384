// Writing a dictionary file so that it is always whole: the new text goes into a temporary
// file beside the old one, is flushed, and is renamed over the old name in one step. A crash
// or a killed process leaves either the old file or the new one, never a cut one.
#pragma once

#include <string>

namespace kvxlang {

enum class FileReplace {
    kReplaceExisting,  // the file is rewritten
    kCreateOnly,       // an existing file is left alone and the write fails
};

// Writes `text` as the file at `path` (a full path). False when it cannot be written, flushed
// or renamed, or when the file is read-only; the temporary file is then removed and the old
// file is as it was.
bool writeFileWhole(const std::string& path, const std::string& text, FileReplace mode);

// The name of the temporary file that writeFileWhole uses for `path`.
std::string temporaryFileNameOf(const std::string& path);

}  // namespace kvxlang
