// Temporary wave dictionary files built with the dictionary builder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/wavedic/synthetic_voice.h"
#include "tools/wavedic/wavedic_writer.h"

namespace kvx::wave::wavedic::testing {

// A file in /tmp that is removed with the object.
class TempFile {
  public:
    explicit TempFile(const std::string& tag)
        : path_("/tmp/kvx-wavedic-" + std::to_string(getpid()) + "-" + tag) {}
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    const char* c_str() const { return path_.c_str(); }

    void write(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::string path_;
};

inline std::vector<uint8_t> buildImage(const tools::wavedic::WaveVoice& voice) {
    std::vector<uint8_t> image;
    std::string error;
    if (!tools::wavedic::buildWaveDictionary(voice, &image, &error)) {
        std::fprintf(stderr, "fixture voice rejected: %s\n", error.c_str());
        image.clear();
    }
    return image;
}

inline void putU32(std::vector<uint8_t>* image, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*image)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t getU32(const std::vector<uint8_t>& image, size_t at) {
    return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
           (static_cast<uint32_t>(image[at + 3]) << 24);
}

}  // namespace kvx::wave::wavedic::testing
