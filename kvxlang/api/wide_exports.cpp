// The UTF-16 forms of creation, the user dictionary set and analysis: they convert with code
// page 932 and call the Shift_JIS forms.
#include <string>
#include <vector>

#include "kvxlang/api/dictionary_slots.h"
#include "kvxlang/api/divided_text.h"
#include "kvxlang/api/export_guard.h"
#include "kvxlang/api/process_heap.h"
#include "kvxlang/api/wide_path.h"
#include "kvxlang/api/wide_text.h"

using namespace kvxlang;

namespace {

// The 16 paths of a set, converted exactly. Slot numbers pass through unchanged; null and
// empty members stay null.
struct ConvertedSet {
    std::string paths[1 + LNG2_USERDIC_MAX];
    Lng2DictionarySet set{};
};

bool convertMember(const LNG2_WCHAR* member, std::string* storage, const char** out) {
    if (isSlotNumber(member)) {
        *out = reinterpret_cast<const char*>(member);
        return true;
    }
    if (!toShiftJisPath(member, storage)) return false;
    *out = storage->empty() ? nullptr : storage->c_str();
    return true;
}

// False when a path has no exact Shift_JIS form (the caller's parameter is refused).
bool convertSet(const Lng2DictionarySetW& wide, ConvertedSet* converted) {
    if (isSlotNumber(wide.systemPath)) {
        converted->set.systemPath = nullptr;  // no meaning for the system dictionary
    } else if (!convertMember(wide.systemPath, &converted->paths[0], &converted->set.systemPath)) {
        return false;
    }
    for (int i = 0; i < LNG2_USERDIC_MAX; ++i) {
        if (!convertMember(wide.userPath[i], &converted->paths[i + 1],
                           &converted->set.userPath[i])) {
            return false;
        }
    }
    converted->set.reserved = wide.reserved;
    converted->set.failed = 0;
    return true;
}

int32_t analyzeWide(LNG2_HANDLE handle, Lng2AnalyzeRecordW& record, Lng2DivTextW** divided,
                    int32_t divisionMode) {
    std::string text;
    std::vector<uint32_t> origins;
    toAnalysisShiftJis(record.text, &text, divided != nullptr ? &origins : nullptr);
    Lng2AnalyzeRecord narrow{};
    narrow.text = text.empty() ? nullptr : text.c_str();
    narrow.mode = record.mode;
    narrow.status = record.status;
    Lng2DivText* narrowList = nullptr;
    int32_t code =
        LNG2_analyzeA(handle, &narrow, divided != nullptr ? &narrowList : nullptr, divisionMode);

    record.status = narrow.status;
    record.result = nullptr;
    if (narrow.result != nullptr) {
        record.result = toWideOnProcessHeap(narrow.result, narrow.resultLength, false);
        if (record.result == nullptr && code == 0) code = LNG2RET_NOMEM;
        LNG2_freeMem(narrow.result);
    }
    if (divided != nullptr) {
        *divided = toWideListOf(narrowList, text, origins, record.text);
        LNG2_freeDivTextA(narrowList);
    }
    return code;
}

int32_t findUnitWide(LNG2_HANDLE handle, Lng2AnalyzeRecordW& record, uint32_t* length) {
    std::string text;
    std::vector<uint32_t> origins;
    toAnalysisShiftJis(record.text, &text, &origins);
    Lng2AnalyzeRecord narrow{};
    narrow.text = text.empty() ? nullptr : text.c_str();
    narrow.mode = record.mode;
    narrow.status = record.status;
    narrow.resultLength = record.resultLength;
    uint32_t unitBytes = 0;
    const int32_t code = LNG2_findAnalyzeUnitA(handle, &narrow, &unitBytes);
    record.status = narrow.status;
    record.resultLength = narrow.resultLength;
    if (code != 0 || text.empty()) return code;  // nothing to measure: length unchanged
    if (unitBytes == 0) {
        *length = 0;
        return 0;
    }
    // The unit's length in the caller's UTF-16: up to the unit the character after it starts
    // at, so that a length never ends inside a surrogate pair.
    const size_t bytes = unitBytes < text.size() ? unitBytes : text.size();
    *length = origins[bytes] * 2;
    return 0;
}

}  // namespace

extern "C" {

LNG2_API int32_t LNG2_createW(LNG2_HANDLE* handle, Lng2DictionarySetW* set, int32_t nested) {
    if (handle == nullptr || set == nullptr) return LNG2RET_INVALPARAM;
    *handle = nullptr;
    return guardedCall([&] {
        ConvertedSet converted;
        if (!convertSet(*set, &converted)) return LNG2RET_INVALPARAM;
        const int32_t code = LNG2_createA(handle, &converted.set, nested);
        set->failed = converted.set.failed;
        return code;
    });
}

LNG2_API int32_t LNG2_changeUserDicW(LNG2_HANDLE handle, Lng2DictionarySetW* set) {
    if (handle == nullptr) return LNG2RET_INIT;
    if (set == nullptr) return LNG2RET_INVALPARAM;
    return guardedCall([&] {
        ConvertedSet converted;
        if (!convertSet(*set, &converted)) return LNG2RET_INVALPARAM;
        const int32_t code = LNG2_changeUserDicA(handle, &converted.set);
        set->failed = converted.set.failed;
        return code;
    });
}

LNG2_API int32_t LNG2_analyzeW(LNG2_HANDLE handle, Lng2AnalyzeRecordW* record,
                               Lng2DivTextW** divided, int32_t divisionMode) {
    if (divided == nullptr) {
        divisionMode = 0;
    } else if (divisionMode < 0 || divisionMode > 3) {
        return LNG2RET_INVALPARAM;
    }
    if (handle == nullptr) return LNG2RET_INIT;
    if (record == nullptr) return LNG2RET_INVALPARAM;
    if (divided != nullptr) *divided = nullptr;
    return guardedCall([&] { return analyzeWide(handle, *record, divided, divisionMode); });
}

LNG2_API int32_t LNG2_findAnalyzeUnitW(LNG2_HANDLE handle, Lng2AnalyzeRecordW* record,
                                       uint32_t* length) {
    if (handle == nullptr || record == nullptr || length == nullptr) return LNG2RET_INVALPARAM;
    return guardedCall([&] { return findUnitWide(handle, *record, length); });
}

}  // extern "C"
