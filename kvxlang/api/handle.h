// The object behind an LNG2_HANDLE.
#pragma once

#include <memory>

#include "kvxlang/analysis/analysis_workspace.h"
#include "kvxlang/analysis/unit_analysis.h"
#include "kvxlang/api/dictionary_slots.h"
#include "kvxlang/api/handle_lock.h"
#include "kvxlang/api/properties.h"
#include "kvxlang/dict/lexicon.h"
#include "kvxlang/dict/system_dictionary.h"
#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/unit_scanner.h"

namespace kvxlang {

// Destroys a nested handle through the exported path, like any other handle.
struct NestedHandleDeleter {
    void operator()(Lng2Handle* handle) const;
};
using NestedHandle = std::unique_ptr<Lng2Handle, NestedHandleDeleter>;

}  // namespace kvxlang

struct Lng2Handle {
    Lng2Handle() = default;
    virtual ~Lng2Handle() = default;
    Lng2Handle(const Lng2Handle&) = delete;
    Lng2Handle& operator=(const Lng2Handle&) = delete;

    // Serialises every entry point that works on the handle's state.
    kvxlang::HandleLock lock;

    bool initialised = false;  // creation completed
    bool analysing = false;    // an analysis is running or was left unfinished
    bool systemDictionaryLoaded = false;

    // Creates and releases the dictionary objects; outlives every reference below.
    kvxlang::DictionaryManager dictionaryManager;
    kvxlang::SystemDictionaryRef systemDictionaryFile;
    // The reader over the mapped system dictionary, with this handle's own walk state and
    // fixed expressions; attached while *system dictionary loaded* is set.
    kvxlang::SystemDictionary systemDictionary;
    kvxlang::UserDictionaryList userDictionaries;
    // Words of this handle alone, kept in memory.
    kvxlang::Lexicon lexicon;

    kvxlang::HandleProperties properties;
    kvxlang::CarriedUnitState carried;
    kvxlang::UnitScanner scanner;

    // The node pool and dictionary reader of the unit analysis.
    kvxlang::AnalysisWorkspace analysis;

    // Analyses the text of ruby and pronunciation tags; absent in a nested handle.
    kvxlang::NestedHandle nested;
};

namespace kvxlang {

// Releases everything the handle holds, under its lock, and frees it.
void destroyHandle(Lng2Handle* handle);

}  // namespace kvxlang
