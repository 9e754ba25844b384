#include "kvxapi/formats/wave_dictionary_info.h"

#include <cstring>

#include "kvxapi/formats/creation_date.h"
#include "platform/win32.h"

namespace kvx::api {
namespace {

constexpr DWORD kHeaderBytes = kWaveDictionaryHeaderBytes;
constexpr uint8_t kIdentifier = 0x80;
constexpr uint8_t kLittleEndianFlag = 0x80;

// Header offsets of the fields read here.
constexpr unsigned kIdentifierAt = 0;
constexpr unsigned kFlagsAt = 1;
constexpr unsigned kVersionAt = 2;
constexpr unsigned kLevelAt = 3;
constexpr unsigned kSampleRateAt = 48;
constexpr unsigned kCreationDateAt = 52;
constexpr unsigned kPitchLevelsAt = 88;

// Closes the file on every path out.
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (isOpen()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// Numbers of the header in the byte order its flags announce: a header without the
// little-endian flag stores the rate and the pitch levels most significant byte first.
uint32_t read32(const uint8_t* at, bool littleEndian) {
    if (littleEndian) {
        return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
    }
    return (static_cast<uint32_t>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
}

uint16_t read16(const uint8_t* at, bool littleEndian) {
    return static_cast<uint16_t>(littleEndian ? at[0] | (at[1] << 8) : (at[0] << 8) | at[1]);
}

uint32_t readHeader(const char* path, uint8_t (&header)[kHeaderBytes]) {
    FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) return KVXERR_WAVEDICNAME;
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(file.get(), &sizeHigh);
    if (size == INVALID_FILE_SIZE && GetLastError() != 0) return KVXERR_SYSTEM;
    if (sizeHigh == 0 && size < kHeaderBytes) return KVXERR_WAVEDICFORMAT;
    DWORD read = 0;
    if (!ReadFile(file.get(), header, kHeaderBytes, &read, nullptr) || read != kHeaderBytes) {
        return KVXERR_SYSTEM;
    }
    return 0;
}

}  // namespace

uint32_t readWaveDictionaryInfo(const char* path, KVX_WAVEDICINFO* info,
                                uint16_t (*pitchHz)[kPitchLevels]) {
    if (path == nullptr || info == nullptr) return KVXERR_INVALPARAM;
    uint8_t header[kHeaderBytes];
    if (uint32_t error = readHeader(path, header)) return error;
    return decodeWaveDictionaryHeader(header, info, pitchHz);
}

uint32_t decodeWaveDictionaryHeader(const uint8_t (&header)[kWaveDictionaryHeaderBytes],
                                    KVX_WAVEDICINFO* info, uint16_t (*pitchHz)[kPitchLevels]) {
    if (header[kIdentifierAt] != kIdentifier) return KVXERR_WAVEDICFORMAT;

    const uint8_t flags = header[kFlagsAt];
    const bool littleEndian = (flags & kLittleEndianFlag) != 0;
    uint8_t dateText[kCreationDateBytes];
    std::memcpy(dateText, header + kCreationDateAt, sizeof(dateText));
    KVX_WAVEDICINFO result = {};
    if (!parseCreationDate(dateText, &result.created)) return KVXERR_WAVEDICFORMAT;

    const uint32_t rate = read32(header + kSampleRateAt, littleEndian);
    result.identifier = kIdentifier;
    // The two voice flag bits are reported in the opposite order to the file's.
    result.voiceFlags = ((flags >> 1) & 1u) | ((flags & 1u) << 1);
    result.version = header[kVersionAt] | (static_cast<uint32_t>(header[kLevelAt]) << 16);
    result.nativeFormat.wFormatTag = KVXTAG_PCM;
    result.nativeFormat.nChannels = 1;
    result.nativeFormat.nSamplesPerSec = rate;
    result.nativeFormat.nAvgBytesPerSec = rate * 2;
    result.nativeFormat.nBlockAlign = 2;
    result.nativeFormat.wBitsPerSample = 16;
    result.nativeFormat.cbSize = 0;
    result.reserved = 0;
    if (pitchHz != nullptr) {
        for (unsigned level = 0; level < kPitchLevels; ++level) {
            // Stored in 1/64 Hz.
            (*pitchHz)[level] = static_cast<uint16_t>(
                read16(header + kPitchLevelsAt + 2 * level, littleEndian) >> 6);
        }
    }
    *info = result;
    return 0;
}

}  // namespace kvx::api
