/*
 * Reads a MeCab system dictionary from an image held in memory. open checks the 72-byte header and
 * splits the rest into the double-array trie of 8-byte units, the 16-byte token records and the
 * NUL-terminated feature strings. forEachEntry walks the trie depth first, rebuilding each surface
 * byte by byte, and at each terminator emitValue hands that surface's tokens and features to the
 * visitor. Numbers are read little-endian, and a bad range, string or link stops the walk with a
 * message in *error.
 */
#include "tools/jdic/mecab_sysdic.h"

#include <cstring>

namespace kvxjdic {
namespace {

constexpr size_t kHeaderBytes = 72;
constexpr uint32_t kMagicXor = 0xef718f77u;
constexpr size_t kUnitBytes = 8;
constexpr size_t kTokenBytes = 16;

uint32_t readU32(std::string_view s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t readU16(std::string_view s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

bool SysDic::open(std::string_view image, std::string* error) {
    image_ = image;
    if (image.size() < kHeaderBytes) {
        *error = "file shorter than the 72-byte header";
        return false;
    }
    const uint32_t magic = readU32(image, 0);
    // The stored word XORed with kMagicXor must give the image's exact size, so an image cut short
    // or padded fails here as well as a foreign file.
    if ((magic ^ kMagicXor) != image.size()) {
        *error = "bad magic number (not a MeCab dictionary, or truncated)";
        return false;
    }
    header_.version = readU32(image, 4);
    header_.type = readU32(image, 8);
    header_.lexiconSize = readU32(image, 12);
    header_.leftSize = readU32(image, 16);
    header_.rightSize = readU32(image, 20);
    header_.arrayBytes = readU32(image, 24);
    header_.tokenBytes = readU32(image, 28);
    header_.featureBytes = readU32(image, 32);
    // The charset name sits at offset 40 in a 32-byte field and ends at its first NUL, or after 32
    // bytes when there is none.
    const char* cs = image.data() + 40;
    header_.charset.assign(cs, strnlen(cs, 32));
    if (header_.type != 0) {
        *error = "not a system dictionary (type " + std::to_string(header_.type) + ")";
        return false;
    }
    // Summed in 64 bits so three large 32-bit sizes cannot wrap round to a total below the image
    // size.
    const uint64_t need =
        uint64_t(kHeaderBytes) + header_.arrayBytes + header_.tokenBytes + header_.featureBytes;
    if (need > image.size()) {
        *error = "section sizes exceed the file size";
        return false;
    }
    // A nonzero array guarantees unit 0, the root that forEachEntry starts from.
    if (header_.arrayBytes % kUnitBytes != 0 || header_.arrayBytes == 0 ||
        header_.tokenBytes % kTokenBytes != 0) {
        *error = "section sizes are not whole units";
        return false;
    }
    array_ = image.substr(kHeaderBytes, header_.arrayBytes);
    tokens_ = image.substr(kHeaderBytes + header_.arrayBytes, header_.tokenBytes);
    features_ =
        image.substr(kHeaderBytes + header_.arrayBytes + header_.tokenBytes, header_.featureBytes);
    return true;
}

SysDic::Unit SysDic::unit(uint32_t index) const {
    const size_t at = size_t(index) * kUnitBytes;
    return Unit{int32_t(readU32(array_, at)), readU32(array_, at + 4)};
}

bool SysDic::emitValue(int32_t base, const std::string& key, const Visitor& visit,
                       std::string* error) const {
    // The value packs the first token index and the token count.
    const uint32_t value = uint32_t(-(int64_t(base)) - 1);
    const uint32_t first = value >> 8;
    const uint32_t count = value & 0xff;
    const uint32_t tokenCount = uint32_t(tokens_.size() / kTokenBytes);
    // count > tokenCount - first is the overflow-free form of first + count > tokenCount, reached
    // only once first <= tokenCount holds.
    if (count == 0 || first > tokenCount || count > tokenCount - first) {
        *error = "token range out of bounds for a surface";
        return false;
    }
    for (uint32_t t = first; t < first + count; ++t) {
        const size_t at = size_t(t) * kTokenBytes;
        SysDicToken tok;
        tok.leftId = readU16(tokens_, at);
        tok.rightId = readU16(tokens_, at + 2);
        tok.posId = readU16(tokens_, at + 4);
        tok.cost = int16_t(readU16(tokens_, at + 6));
        tok.featureOffset = readU32(tokens_, at + 8);
        if (tok.featureOffset >= features_.size()) {
            *error = "feature offset out of bounds";
            return false;
        }
        const char* f = features_.data() + tok.featureOffset;
        const size_t len = strnlen(f, features_.size() - tok.featureOffset);
        // No NUL before the section end: with 10 feature bytes, offset 7 and no NUL, len is 3 and
        // 7 + 3 reaches the end, so the string is refused.
        if (tok.featureOffset + len >= features_.size()) {
            *error = "feature string not terminated";
            return false;
        }
        visit(key, tok, std::string_view(f, len));
    }
    return true;
}

bool SysDic::forEachEntry(const Visitor& visit, std::string* error) const {
    const uint32_t units = uint32_t(array_.size() / kUnitBytes);
    // Depth-first walk with an explicit stack: (base of the node, next byte to try).
    struct Frame {
        int32_t base;
        int next;  // -1: the terminator slot, then bytes 0..255
    };
    std::vector<Frame> stack;
    std::string key;
    // A tree visits every unit at most once; more visits mean shared or cyclic links.
    uint64_t budget = units;
    stack.push_back({unit(0).base, -1});
    while (!stack.empty()) {
        // f is a reference into stack; it is not used after push_back, which may move the stack's
        // storage.
        Frame& f = stack.back();
        if (f.next > 255) {
            stack.pop_back();
            if (!key.empty()) key.pop_back();
            continue;
        }
        const int c = f.next++;
        // The slot for byte c is base + c + 1: for base 100, byte 'a' (97) is slot 198 and the
        // terminator is slot 100 itself.
        const int64_t p = int64_t(f.base) + c + 1;  // c = -1 gives the terminator slot b
        if (p < 0 || p >= units) continue;
        const Unit u = unit(uint32_t(p));
        // A slot belongs to this node only when its check holds the node's base; otherwise it is
        // another node's and is skipped.
        if (u.check != uint32_t(f.base)) continue;
        if (c < 0) {
            if (u.base < 0 && !emitValue(u.base, key, visit, error)) return false;
            continue;
        }
        if (c == 0) continue;  // a NUL byte never occurs inside a surface
        if (key.size() >= kMaxKeyBytes) {
            *error =
                "surface longer than " + std::to_string(kMaxKeyBytes) + " bytes (corrupt trie)";
            return false;
        }
        if (u.base < 0 || u.base == f.base) continue;  // a leaf value, or a self loop
        // Each descent spends one unit of budget; a sound trie needs at most one per unit, so
        // running out means links are shared or cyclic.
        if (budget-- == 0) {
            *error = "trie links form a cycle (corrupt trie)";
            return false;
        }
        key.push_back(char(c));
        stack.push_back({u.base, -1});
    }
    return true;
}

}  // namespace kvxjdic
