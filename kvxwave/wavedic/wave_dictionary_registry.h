// The process-wide registry of mapped wave dictionaries.
//
// Every handle that opens a wave dictionary takes a share of one read-only view of its file;
// handles that name the same file (by any spelling that resolves to the same full path) share
// one entry, counted. The mapping is named after the full path, so processes that map the
// same file share its pages as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx::wave::wavedic {

// A share of one mapped file: the read-only view and its size.
struct WaveDictionaryShare {
    const uint8_t* view = nullptr;
    uint64_t bytes = 0;
    std::string fullPath;
};

// Resolves the path, maps the file if no handle has it mapped yet, and counts the share.
// False when the path cannot be resolved (or is longer than 259 bytes), the file cannot be
// opened or mapped.
bool acquireWaveDictionary(const char* path, WaveDictionaryShare* share);

// Gives a share back; the file is unmapped when its last share goes.
void releaseWaveDictionary(const WaveDictionaryShare& share);

// Number of shares held on the entry of a full path (0 when there is no such entry), and the
// number of entries: for tests and diagnostics.
uint32_t waveDictionaryShareCount(const std::string& fullPath);
size_t waveDictionaryEntryCount();

// The name under which a dictionary's mapping is created: the full path, with every
// backslash replaced by a slash (backslashes are not allowed in object names).
std::string waveDictionaryMappingName(const std::string& fullPath);

}  // namespace kvx::wave::wavedic
