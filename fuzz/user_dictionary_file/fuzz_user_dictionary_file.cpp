// A user dictionary loaded from a file of arbitrary bytes, and one whose shared section holds
// arbitrary bytes (as another process could leave it): every word operation that reads the
// entries must stay within them and answer with a code.
//
// Input: byte 0 selects the case: even, the rest is the file; odd, the rest replaces the used
// size and the entries of a loaded dictionary's section (with bit 1 set, as a writer that ended
// mid-change leaves it).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "kvxlang/api/process_heap.h"
#include "kvxlang/dict/dictionary_manager.h"
#include "kvxlang/dict/user_dictionary_text.h"
#include "kvxlang/kvxlang.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const std::string& filePath() {
    static const std::string path = "/tmp/fuzz_user_dictionary_file_" + std::to_string(getpid());
    return path;
}

void writeFile(const uint8_t* data, size_t size) {
    std::ofstream(filePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Reads the dictionary every way the engine does.
void readEverything(kvxlang::UserDictionaryFile& dictionary) {
    check(dictionary.usedSize() <= kvxlang::kUserEntryAreaBytes);
    Lng2WordRecord all{nullptr, nullptr, nullptr, 0, 0, 0, nullptr};
    check(dictionary.searchWords(all) == 0 || all.hits == nullptr);
    check((all.hitCount == 0) == (all.hits == nullptr));
    kvxlang::processHeapFree(all.hits);
    // "東" then "京", and a surface of the first entry when there is one.
    const char text[] = "\x93\x8C\x8B\x9E";
    uint8_t* hits = nullptr;
    size_t size = 0;
    if (dictionary.lookup(text, sizeof text - 1, &hits, &size) == 0) {
        check(size % kvxlang::kLookupSlotBytes == 0);
        kvxlang::processHeapFree(hits);
    }
    // A word that is not there: the delete walks every entry and writes nothing.
    Lng2WordRecord absent{nullptr, "\x82\x60", "\x83\x41", 1, 0, 0, nullptr};
    const int32_t code = dictionary.deleteWord(absent);
    check(code == LNG2RET_NOTFOUND || code == LNG2RET_INVALUSERDIC || code == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static kvxlang::DictionaryManager* manager = [] {
        auto* m = new kvxlang::DictionaryManager;
        check(m->start() == 0);
        std::atexit([] { std::remove(filePath().c_str()); });
        return m;
    }();
    if ((data[0] & 1) == 0) {
        writeFile(data + 1, size - 1);
    } else {
        const std::string valid =
            std::string(kvxlang::kUserDictionaryHeader) +
            "\r\n\x93\x8C\x8B\x9E,\x83\x67\x81\x5B\x83\x4C\x83\x87\x81\x5B,1\r\n";
        writeFile(reinterpret_cast<const uint8_t*>(valid.data()), valid.size());
    }
    kvxlang::UserDictionaryRef dictionary;
    if (manager->openUser(filePath().c_str(), &dictionary, false) == 0) {
        if ((data[0] & 1) != 0) {
            // The section is writable memory shared with other processes; fill it as one might.
            auto* view =
                const_cast<uint8_t*>(dictionary->entries()) - kvxlang::kUserEntryAreaOffset;
            const size_t bytes = std::min(size - 1, kvxlang::kUserEntryAreaBytes + 4);
            std::memset(view, 0, 4);
            std::memcpy(view, data + 1, std::min<size_t>(bytes, 4));
            if (bytes > 4) std::memcpy(view + kvxlang::kUserEntryAreaOffset, data + 5, bytes - 4);
            // Bit 1 of the selector: a writer ended mid-change, so the file is loaded again.
            view[kvxlang::kUserChangingMarkOffset] = (data[0] & 2) != 0 ? 1 : 0;
        }
        readEverything(*dictionary);
        // The next input loads its own file.
        std::memset(const_cast<uint8_t*>(dictionary->entries()), 0, kvxlang::kUserEntryAreaBytes);
        manager->releaseUser(&dictionary);
    }
    return 0;
}
