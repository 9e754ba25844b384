#include "kvxlang/dict/file_rewrite.h"

#include <algorithm>

#include "platform/win32.h"

namespace kvxlang {

namespace {

bool writeAll(HANDLE file, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, piece, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

std::string temporaryFileNameOf(const std::string& path) {
    return path + ".tmp";
}

bool writeFileWhole(const std::string& path, const std::string& text, FileReplace mode) {
    // Writers of one dictionary hold its exclusive lock, so one temporary name per file is
    // enough; a name left behind by a killed writer is simply written again.
    const std::string temporary = temporaryFileNameOf(path);
    // A read-only file stays as it is, as it would if it were rewritten in place (a rename
    // alone would replace it on some systems and not on others).
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = writeAll(file, text) && FlushFileBuffers(file);
    CloseHandle(file);
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (mode == FileReplace::kReplaceExisting) flags |= MOVEFILE_REPLACE_EXISTING;
    if (!written || !MoveFileExA(temporary.c_str(), path.c_str(), flags)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace kvxlang
