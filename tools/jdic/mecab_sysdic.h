// Reader of a compiled MeCab system dictionary (sys.dic): the header, the double-array trie
// whose keys are the surfaces, the 16-byte tokens and their feature strings. Used to recover
// the text form of Open JTalk's NAIST-JDIC, which Debian ships compiled only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvxjdic {

struct SysDicToken {
    uint16_t leftId;
    uint16_t rightId;
    uint16_t posId;
    int16_t cost;
    uint32_t featureOffset;
};

struct SysDicHeader {
    uint32_t version;
    uint32_t type;
    uint32_t lexiconSize;
    uint32_t leftSize;
    uint32_t rightSize;
    uint32_t arrayBytes;
    uint32_t tokenBytes;
    uint32_t featureBytes;
    std::string charset;
};

// A parsed view over the bytes of a sys.dic image; the bytes must outlive it. Every offset
// and index read from the file is checked against the image before use.
class SysDic {
  public:
    // Parses the header and checks the section sizes. On failure returns false and sets
    // *error to a one-line reason.
    bool open(std::string_view image, std::string* error);

    const SysDicHeader& header() const { return header_; }

    // Calls visit(surface, token, feature) for every entry, surfaces in byte order and the
    // tokens of one surface in file order. Returns false with *error set when the trie or a
    // token is malformed (visits already made stand). At most maxKeyBytes per surface.
    using Visitor = std::function<void(std::string_view surface, const SysDicToken& token,
                                       std::string_view feature)>;
    bool forEachEntry(const Visitor& visit, std::string* error) const;

  private:
    struct Unit {
        int32_t base;
        uint32_t check;
    };
    Unit unit(uint32_t index) const;
    bool emitValue(int32_t base, const std::string& key, const Visitor& visit,
                   std::string* error) const;

    std::string_view image_;
    SysDicHeader header_{};
    std::string_view array_;
    std::string_view tokens_;
    std::string_view features_;
};

// The longest surface the walk follows; deeper paths mean a corrupt (cyclic) trie.
constexpr size_t kMaxKeyBytes = 1024;

}  // namespace kvxjdic
