// KvxLinguistic: the engine's linguistic component, owner of one linguistic library handle.
//
// It opens the system dictionary and the user dictionaries given at creation, analyses text
// into the phonetic symbol string and carries the reading modes and the dictionary and
// lexicon operations. Every use of the handle runs under the component's own lock.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kvxapi/engine/component_libraries.h"
#include "kvxapi/framework/kvx_object.h"
#include "kvxapi/framework/mutex.h"
#include "kvxapi/kvxapi.h"
#include "kvxapi/linguistic/reading_modes.h"

namespace kvx::api {

class KvxLinguistic : public KvxObject {
  public:
    // State bits while open.
    static constexpr uint32_t kAnalysis = 0x1;
    static constexpr uint32_t kDictionaries = 0x2;
    // The kind of every phonetic symbol string produced by analysis.
    static constexpr uint32_t kAnalysisOutputKind = KVXSRC_MEMORY | KVXKIND_PHONETIC;

    explicit KvxLinguistic(const LinguisticLibrary* library);
    ~KvxLinguistic() override;

    // Opens the system dictionary and the user dictionaries (the first null entry of
    // userPaths ends them). type 0 or 1 selects the full analysis, 2 the reduced one. The
    // dictionaries' load-status bits go to *statusOut when given: bit 0 the system
    // dictionary, bit i+1 user dictionary i. Fails with KVXERR_DICOPEN when any of them did
    // not open, leaving the component closed.
    virtual bool open(const char* systemPath, int32_t type, uint32_t count,
                      const char* const* userPaths, uint32_t* statusOut);
    // One analysis pass over a text input (memory or file), writing the phonetic symbol
    // string of what was consumed to *output (data on `heap`, or on the process heap when
    // heap is null; kind kAnalysisOutputKind). The input's attributes choose how much is
    // taken: KVXATTR_TAIL all of it, KVXATTR_MIDDLE / KVXATTR_HEAD one complete unit. With
    // `divided` given, the divided text of what was analysed is stored there (null when
    // none; released with LNG2_freeDivTextA). Nothing is handed out on failure.
    virtual bool analyze(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output, uint32_t* consumed,
                         uint32_t divideMode, KVX_DIVTEXTA** divided, HANDLE heap);

    // Replaces the user dictionaries by `count` paths (at most 15). *statusOut receives the
    // library's load-status bits (bit i+1: path i did not open); the call succeeds even when
    // some or all failed, and the paths kept are those that opened, in the library's order.
    virtual bool changeUserDic(uint32_t count, const char* const* paths, int32_t* statusOut);
    // Word operations on a user dictionary: 1..15 names an open one, anything else is the
    // address of a path. Word classes outside 0..16 fail with KVXERR_KIND.
    virtual bool registWord(const char* dictionary, const KVX_WORDA* word);
    virtual bool eraseWord(const char* dictionary, const KVX_WORDA* word);
    // The matching words as a list on the process heap (null when none; released with
    // KVX_freeWordListA) and their count.
    virtual bool findWord(const char* dictionary, const KVX_WORDA* word, KVX_WORDLISTA** list,
                          int32_t* count);
    // The same on the handle's lexicon, which needs no user dictionary.
    virtual bool lexiconAdd(const KVX_WORDA* word);
    virtual bool lexiconDel(const KVX_WORDA* word);
    virtual bool lexiconFind(const KVX_WORDA* word, KVX_WORDLISTA** list, int32_t* count);

    void close();
    // Resets the analysis state of the handle.
    bool reset();

    // The reading modes, in the interface's values. Reading back a property value the
    // interface has no value for fails with KVXERR_UNEXPECTED; setting a value the interface
    // does not define fails with KVXERR_INVALPARAM. Without a library handle:
    // KVXERR_INVALHANDLE.
    bool getReadingMode(ReadingMode mode, int32_t* value);
    bool setReadingMode(ReadingMode mode, int32_t value);

    // The dictionary paths in fixed fields of `size` bytes, zero-filled first. A path must
    // leave room beyond its terminator (length + 1 < size), else KVXERR_NOMEM. A missing
    // system path is KVXERR_NOMEM; a user dictionary that is not open (index 0-based) leaves
    // its field empty.
    bool getSystemPath(char* buffer, size_t size);
    bool getUserPath(char* buffer, size_t size, uint32_t index);

    bool hasHandle();
    uint32_t state();

    // Waits for the component's lock; KVXERR_CREATEOBJECT when it could not be created.
    // A lock left by a thread that ended holding it is released again and reported as
    // KVXERR_ABANDONED, so no later caller waits for it forever.
    bool lock();
    void unlock();

  private:
    void closeLocked();
    bool analyzeLocked(const KVX_TEXTBUFFERA* input, KVX_TEXTBUFFERA* output, uint32_t* consumed,
                       uint32_t divideMode, KVX_DIVTEXTA** divided, HANDLE heap);
    bool changeUserDicLocked(uint32_t count, const char* const* paths, int32_t* statusOut);
    // One call of a word or lexicon function of the library with the word's record.
    using WordCall = int32_t (*)(LNG2_HANDLE, Lng2WordRecord*);
    bool wordCall(WordCall call, bool needsDictionaries, const char* dictionary,
                  const KVX_WORDA* word, KVX_WORDLISTA** list, int32_t* count);
    bool readingModeLocked(ReadingMode mode, int32_t* value);
    bool setReadingModeLocked(ReadingMode mode, int32_t value);

    const LinguisticLibrary* library_;
    KvxMutex lock_;
    bool lockCreated_ = false;
    LNG2_HANDLE handle_ = nullptr;
    uint32_t state_ = 0;
    std::string systemPath_;
    std::vector<std::string> userPaths_;
};

}  // namespace kvx::api
