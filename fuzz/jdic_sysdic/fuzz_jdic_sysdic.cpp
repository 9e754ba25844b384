// Walks arbitrary bytes as a compiled MeCab system dictionary: the reader must refuse or walk
// them without reading outside the image, looping or running away with memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/jdic/mecab_sysdic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The magic ties the header to the file size; fix it up so the fuzzer reaches the trie.
    std::string image(reinterpret_cast<const char*>(data), size);
    if (image.size() >= 4) {
        const uint32_t magic = uint32_t(image.size()) ^ 0xef718f77u;
        for (int i = 0; i < 4; ++i) image[size_t(i)] = char(magic >> (8 * i));
    }
    kvxjdic::SysDic dic;
    std::string error;
    if (!dic.open(image, &error)) return 0;
    size_t bytes = 0;
    dic.forEachEntry([&](std::string_view s, const kvxjdic::SysDicToken&,
                         std::string_view f) { bytes += s.size() + f.size(); },
                     &error);
    return 0;
}
