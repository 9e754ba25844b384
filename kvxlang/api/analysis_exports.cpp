// The unit loop of an analysis call, and the search for the first unit of a text.
#include <string>

#include "kvxlang/analysis/unit_analysis.h"
#include "kvxlang/api/divided_text.h"
#include "kvxlang/api/export_guard.h"
#include "kvxlang/api/handle.h"
#include "kvxlang/api/process_heap.h"
#include "kvxlang/reading/half_width.h"

using namespace kvxlang;

namespace {

// In analysis mode 3 the scanner is configured again after this many consumed bytes when more
// than twice as many remained at its last configuration, so that its state stays bounded.
constexpr uint32_t kReconfigureAfter = 508;
constexpr uint32_t kReconfigureAbove = 1016;

// Modes 1 and 2 stop after one analysed unit; mode 3 runs through the whole text.
bool isValidMode(uint16_t mode) {
    return mode >= 1 && mode <= 3;
}
bool isUnitMode(uint16_t mode) {
    return mode == 1 || mode == 2;
}

void configureScanner(Lng2Handle& handle, uint16_t mode) {
    handle.scanner.configure(handle.properties.textCommand != 0,
                             static_cast<uint32_t>(handle.properties.separateMode), mode);
}

// Steps through the units of the record's text, analysing each, until the mode's stop rule
// ends the call. Consumed units advance record.text. Returns 0 or the first error.
int32_t runUnitLoop(Lng2Handle& handle, Lng2AnalyzeRecord& record, int32_t divisionMode,
                    DividedTextCollector* collector, std::string* result) {
    // The properties are read once, so they hold for every unit of this call.
    const uint16_t mode = record.mode;
    UnitAnalysisSettings settings;
    settings.numericMode = handle.properties.numericMode;
    settings.separateMode = handle.properties.separateMode;
    settings.signMode = handle.properties.signMode;
    settings.textCommand = handle.properties.textCommand;
    settings.divisionMode = divisionMode;
    settings.wantsDividedText = collector != nullptr;

    configureScanner(handle, mode);
    uint32_t lengthAtConfigure = handle.scanner.remaining();
    uint32_t consumed = 0;
    NormalisedUnit unit;

    while (handle.scanner.remaining() > 0) {
        const UnitExtent extent = handle.scanner.nextUnit();
        // A unit that may still grow waits for the rest of its text in a later call.
        if (isUnitMode(mode) && extent.length == handle.scanner.remaining() && !extent.terminated) {
            break;
        }
        bool analysed = false;
        if (extent.length > 0) {
            // A unit text that cannot be made is reported as LNG2RET_NOMEM.
            if (!handle.scanner.unitText(extent.length, &unit)) return LNG2RET_NOMEM;
            if (!unit.text.empty()) {
                UnitInput input;
                input.unit = &unit;
                input.inputText = handle.scanner.current();
                input.inputLength = extent.length;
                // An error returns before record.text advances, so record.text still points at the
                // unit that failed.
                const int32_t code = analyzeUnit(handle, settings, input, collector, result);
                if (code != 0) return code;
                analysed = true;
            }
        }
        // record.text and the scanner advance together by the unit's bytes.
        record.text += extent.length;
        handle.scanner.advance(extent.length);
        consumed += extent.length;

        // In unit modes, an extent whose text normalises to nothing is consumed, and the loop goes
        // on to the next unit.
        if (isUnitMode(mode) && (extent.length == 0 || analysed)) break;
        // For example, with 3000 bytes remaining at configuration, the scanner is configured again
        // once 508 bytes are consumed; once no more than 1016 bytes remained at the last
        // configuration, it is not configured again.
        if (mode == 3 && lengthAtConfigure > kReconfigureAbove && consumed >= kReconfigureAfter) {
            configureScanner(handle, mode);
            lengthAtConfigure = handle.scanner.remaining();
            consumed = 0;
        }
    }
    return 0;
}

int32_t analyze(Lng2Handle& handle, Lng2AnalyzeRecord& record, Lng2DivText** divided,
                int32_t divisionMode) {
    HandleLockGuard guard(handle.lock);
    if (!handle.initialised) return LNG2RET_INIT;
    // A call that finds the analysing flag set clears the flag and returns LNG2RET_ANALYZING
    // without analysing.
    if (handle.analysing) {
        handle.analysing = false;
        return LNG2RET_ANALYZING;
    }
    // The outputs are cleared first, so an empty text returns 0 with no result and no divided
    // text.
    if (divided != nullptr) *divided = nullptr;
    record.result = nullptr;
    record.status = 0;
    record.resultLength = 0;
    // An empty text returns 0 even when the mode is invalid.
    if (record.text == nullptr || record.text[0] == '\0') return 0;
    if (!isValidMode(record.mode)) return LNG2RET_INVALPARAM;
    if (!handle.systemDictionaryLoaded) return LNG2RET_OPENFILE;

    handle.analysing = true;
    int32_t code = 0;
    std::string result;
    DividedTextCollector collector;
    if (!handle.scanner.start(record.text)) {
        code = LNG2RET_NOMEM;
    } else {
        try {
            // The collector is passed only when divided text was asked for.
            code = runUnitLoop(handle, record, divisionMode,
                               divided != nullptr ? &collector : nullptr, &result);
        } catch (const std::exception&) {
            // Any std::exception thrown while analysing ends the call as LNG2RET_NOMEM.
            code = LNG2RET_NOMEM;
        }
    }

    // The divided text of the units analysed so far is handed out even when a later unit
    // failed.
    if (divided != nullptr && !collector.copyToList(divided)) code = LNG2RET_NOMEM;

    // The half-width conversion runs only on success, and only when the property is 1.
    if (code == 0 && handle.properties.halfWidth == 1 && !result.empty()) {
        try {
            result = toHalfWidth(result.data(), result.size());
        } catch (const std::exception&) {
            code = LNG2RET_NOMEM;
        }
    }
    if (code != LNG2RET_INIT) handle.analysing = false;

    if (code == 0 && !result.empty()) {
        // The result is copied to the process heap for the caller; resultLength is set only when
        // that copy exists.
        record.result = processHeapCopy(result.data(), result.size());
        if (record.result == nullptr) {
            code = LNG2RET_NOMEM;
        } else {
            record.resultLength = static_cast<uint32_t>(result.size());
        }
    }
    // Reached whether or not the scanner started.
    handle.scanner.release();
    return code;
}

// Reports the byte length of the first unit only when that unit is terminated, and 0 otherwise;
// record.text is left unchanged.
int32_t findUnit(Lng2Handle& handle, Lng2AnalyzeRecord& record, uint32_t* length) {
    HandleLockGuard guard(handle.lock);
    if (!handle.initialised) return LNG2RET_INIT;
    if (record.text == nullptr || record.text[0] == '\0') return 0;
    record.status = 0;
    record.resultLength = 0;
    if (!isValidMode(record.mode)) return LNG2RET_INVALPARAM;
    if (!handle.scanner.start(record.text)) return LNG2RET_NOMEM;
    configureScanner(handle, record.mode);
    const UnitExtent extent = handle.scanner.nextUnit();
    *length = extent.terminated ? extent.length : 0;
    handle.scanner.release();
    return 0;
}

}  // namespace

extern "C" {

LNG2_API int32_t LNG2_analyzeA(LNG2_HANDLE handle, Lng2AnalyzeRecord* record, Lng2DivText** divided,
                               int32_t divisionMode) {
    // Without divided output any division mode is accepted and forced to 0; with it, only 0..3 are
    // allowed.
    if (divided == nullptr) {
        divisionMode = 0;
    } else if (divisionMode < 0 || divisionMode > 3) {
        return LNG2RET_INVALPARAM;
    }
    // A null handle gives LNG2RET_INIT, while a null record gives LNG2RET_INVALPARAM.
    if (handle == nullptr) return LNG2RET_INIT;
    if (record == nullptr) return LNG2RET_INVALPARAM;
    return guardedCall([&] { return analyze(*handle, *record, divided, divisionMode); });
}

LNG2_API int32_t LNG2_findAnalyzeUnitA(LNG2_HANDLE handle, Lng2AnalyzeRecord* record,
                                       uint32_t* length) {
    if (handle == nullptr) return LNG2RET_INIT;
    if (record == nullptr || length == nullptr) return LNG2RET_INVALPARAM;
    return guardedCall([&] { return findUnit(*handle, *record, length); });
}

}  // extern "C"
