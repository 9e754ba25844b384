#include "kvxapi/framework/file.h"

#include "kvxapi/framework/memory_stream.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {

bool KvxFile::openForReading(const char* path) {
    close();
    if (path == nullptr || path[0] == '\0') return fail(KVXERR_OPENFILE);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) return fail(KVXERR_OPENFILE);
    attach(file);
    return true;
}

bool KvxFile::size(uint32_t* bytes) {
    *bytes = 0;
    if (!isOpen()) return fail(KVXERR_READFILE);
    DWORD high = 0;
    DWORD low = GetFileSize(handle(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != 0) return fail(KVXERR_READFILE);
    // Sizes are 32-bit throughout the interface; a larger file cannot be taken whole.
    if (high != 0) return fail(KVXERR_READFILE);
    *bytes = low;
    return true;
}

bool KvxFile::read(void* buffer, uint32_t bytes, uint32_t* read) {
    *read = 0;
    if (!isOpen()) return fail(KVXERR_READFILE);
    DWORD got = 0;
    if (!ReadFile(handle(), buffer, bytes, &got, nullptr)) return fail(KVXERR_READFILE);
    *read = got;
    return true;
}

bool KvxFile::readWhole(KvxMemoryStream* stream) {
    uint32_t bytes = 0;
    if (!size(&bytes)) return false;
    if (SetFilePointer(handle(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return fail(KVXERR_READFILE);
    }
    if (bytes == UINT32_MAX) return fail(KVXERR_READFILE);  // no room for the terminator
    if (!stream->resize(static_cast<size_t>(bytes) + 1)) return false;
    char* data = stream->data();
    uint32_t done = 0;
    while (done < bytes) {
        uint32_t got = 0;
        if (!read(data + done, bytes - done, &got)) return false;
        if (got == 0) return fail(KVXERR_READFILE);  // shorter than it said
        done += got;
    }
    data[bytes] = '\0';
    return stream->seek(0, FILE_BEGIN, nullptr);
}

}  // namespace kvx::api
