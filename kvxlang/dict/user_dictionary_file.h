// A user dictionary: a text file of words, loaded once into a named section that every
// handle and process opening the same file shares. The first opener loads the file; later
// openers attach to what it loaded. Changes are written back to the file at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxlang/dict/dictionary_file.h"
#include "kvxlang/dict/shared_section.h"
#include "kvxlang/dict/user_entry_index.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

// Each hit of a lookup is one packed word entry in a slot of this many bytes.
constexpr size_t kLookupSlotBytes = 580;
// A lookup compares at most this many bytes of a surface with the text.
constexpr size_t kLookupSurfaceBytes = 510;

class UserDictionaryFile : public DictionaryFile {
  public:
    ~UserDictionaryFile() override;

    // Attaches to the dictionary's section, loading the file when this is the first holder.
    // LNG2RET_NOMEM (no section, no lock), LNG2RET_OPENFILE (no full path, the file cannot be
    // read), or the load's code (LNG2RET_INVALUSERDIC, LNG2RET_LARGEDIC, LNG2RET_NOMEM).
    int32_t open(const char* path) override;
    // Clears the section's reserved area and detaches; the words stay for other holders.
    void close() override;
    // Like open, but a dictionary that no process holds gets a new file holding no words.
    // An existing file is never overwritten: LNG2RET_WRITEFILE when it cannot be created.
    virtual int32_t create(const char* path);

    // The word operations; each runs under the dictionary's exclusive lock, held by the
    // caller. A change rewrites the file whole first and then the section; when the file
    // cannot be written (LNG2RET_WRITEFILE) both stay as they were. LNG2RET_INVALUSERDIC
    // when the shared section holds damaged entries, which are never written back.
    virtual int32_t appendWord(Lng2WordRecord& word);
    virtual int32_t deleteWord(Lng2WordRecord& word);
    virtual int32_t searchWords(Lng2WordRecord& word);
    // The entries whose surface begins `text`, for the lattice; run under the shared lock.
    // `hits` is a process heap array of kLookupSlotBytes slots, each holding a packed entry,
    // freed by the caller; `size` its bytes.
    // With an index built by indexEntries under the same hold of the lock, only the entries
    // it lists under the text's first character are compared.
    virtual int32_t lookup(const char* text, size_t length, uint8_t** hits, size_t* size,
                           const UserEntryIndex* index = nullptr);
    // Groups the entries by the first character of their surface; run under the shared lock,
    // and valid while it is held. 0 or LNG2RET_NOMEM.
    int32_t indexEntries(UserEntryIndex* index) const;

    // The packed word entries and their number of bytes (0 while closed).
    const uint8_t* entries() const;
    uint32_t usedSize() const;

    // Writes the section's words to the file, replacing it. 0, LNG2RET_LARGEDIC or
    // LNG2RET_WRITEFILE.
    int32_t writeFile() const;

  private:
    // Attaches under the exclusive lock, so that no process sees the section half loaded.
    int32_t attach(const char* path, bool createWhenMissing);
    int32_t load(HANDLE file);
    int32_t writeNewFile();
    // Before a word operation: repairs an interrupted change, then as checkedUsedSize.
    int32_t prepareForWords(uint32_t* used);
    // Loads the section from the file again when a writer ended while changing it.
    int32_t repairIfInterrupted();
    // The used size of the entry area; LNG2RET_INVALUSERDIC when it passes the area.
    int32_t checkedUsedSize(uint32_t* used) const;
    // Writes the entries `next` to the file and then into the section.
    int32_t commit(const std::vector<uint8_t>& next, uint32_t oldUsed);

    SharedSection section_;
};

}  // namespace kvxlang
