/*
 * Moves text between the UTF-16 of the W calls and code page 932. Callers' text goes narrow for
 * the engine, and engine results come back as wide strings or divided-text lists on the process
 * heap, which processHeapFree releases. toWideList converts each narrow node. toWideListOf first
 * maps each piece back to the caller's own units through origins, and falls back to converting the
 * piece when that fails. A list stops at the first node that cannot be built, keeping the nodes
 * built before it.
 */
#include "kvxlang/api/wide_text.h"

#include <climits>
#include <cstring>

#include "kvxlang/api/process_heap.h"
#include "platform/engine_text.h"
#include "platform/win32.h"

namespace kvxlang {

namespace {

constexpr UINT kShiftJis = 932;

}  // namespace

void toAnalysisShiftJis(const LNG2_WCHAR* text, std::string* out, std::vector<uint32_t>* origins) {
    // A null text counts as 0 units, the same as an empty one.
    size_t units = 0;
    while (text != nullptr && text[units] != 0) ++units;
    platform::toEngineShiftJis(text, units, out, origins);
}

bool toShiftJis(const LNG2_WCHAR* text, std::string* out) {
    out->clear();
    if (text == nullptr || text[0] == 0) return true;
    // Unlike the path conversion, there are no flags and no used-default check, so unmappable
    // characters take the code page's default character instead of failing.
    const int bytes = WideCharToMultiByte(kShiftJis, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    out->resize(static_cast<size_t>(bytes));
    const int written =
        WideCharToMultiByte(kShiftJis, 0, text, -1, &(*out)[0], bytes, nullptr, nullptr);
    if (written <= 0) {
        out->clear();
        return false;
    }
    out->resize(static_cast<size_t>(written - 1));  // without the terminator
    return true;
}

long wideLengthOf(const char* text, size_t length) {
    if (length == 0) return 0;
    // MultiByteToWideChar takes an int length, so a longer input is reported as not convertible
    // rather than cut short.
    if (length > INT_MAX) return -1;
    const int units = MultiByteToWideChar(kShiftJis, 0, text, static_cast<int>(length), nullptr, 0);
    return units > 0 ? units : -1;
}

LNG2_WCHAR* toWideOnProcessHeap(const char* text, size_t length, bool strict) {
    if (length > INT_MAX) return nullptr;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    int units = 0;
    // Zero length skips the measuring call, whose 0 would read as failure, and still returns an
    // allocated empty string.
    if (length > 0) {
        units = MultiByteToWideChar(kShiftJis, flags, text, static_cast<int>(length), nullptr, 0);
        if (units <= 0) return nullptr;
    }
    auto* wide = static_cast<LNG2_WCHAR*>(
        processHeapAlloc((static_cast<size_t>(units) + 1) * sizeof(LNG2_WCHAR)));
    if (wide == nullptr) return nullptr;
    // A second pass that writes a different count than it measured frees the buffer rather than
    // return partial text.
    if (units > 0 && MultiByteToWideChar(kShiftJis, flags, text, static_cast<int>(length), wide,
                                         units) != units) {
        processHeapFree(wide);
        return nullptr;
    }
    wide[units] = 0;
    return wide;
}

Lng2DivTextW* toWideList(const Lng2DivText* list) {
    Lng2DivTextW* head = nullptr;
    // tail always points at the link the next node goes into, so nodes are appended in order
    // without walking the list.
    Lng2DivTextW** tail = &head;
    for (; list != nullptr; list = list->next) {
        auto* node = static_cast<Lng2DivTextW*>(processHeapAlloc(sizeof(Lng2DivTextW)));
        // Running out of memory keeps the nodes converted so far; the caller gets a shorter list
        // and no error code.
        if (node == nullptr) break;
        if (list->text != nullptr) {
            node->text = toWideOnProcessHeap(list->text, std::strlen(list->text), true);
            if (node->text == nullptr) {
                processHeapFree(node);
                break;
            }
            size_t units = 0;
            while (node->text[units] != 0) ++units;
            // Signs are restored over the converted units, after conversion, because the engine's
            // forms of them exist only in the narrow text.
            platform::restoreEngineSigns(node->text, units);
        }
        node->kind = list->kind;
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
    return head;
}

namespace {

// A copy of units [from, to) of `text` on the process heap; null when memory runs out.
LNG2_WCHAR* copyUnits(const LNG2_WCHAR* text, size_t from, size_t to) {
    // One extra unit holds the terminator; from equal to to gives an empty string.
    auto* copy = static_cast<LNG2_WCHAR*>(processHeapAlloc((to - from + 1) * sizeof(LNG2_WCHAR)));
    if (copy == nullptr) return nullptr;
    for (size_t i = from; i < to; ++i) copy[i - from] = text[i];
    copy[to - from] = 0;
    return copy;
}

}  // namespace

Lng2DivTextW* toWideListOf(const Lng2DivText* list, const std::string& narrow,
                           const std::vector<uint32_t>& origins, const LNG2_WCHAR* wide) {
    // origins must hold one entry per narrow byte plus one past the end: 4 bytes need 5. Any other
    // size cannot be mapped, so every piece is converted instead.
    if (origins.size() != narrow.size() + 1) return toWideList(list);
    Lng2DivTextW* head = nullptr;
    Lng2DivTextW** tail = &head;
    size_t offset = 0;  // bytes of `narrow` that the pieces so far have covered
    for (; list != nullptr; list = list->next) {
        auto* node = static_cast<Lng2DivTextW*>(processHeapAlloc(sizeof(Lng2DivTextW)));
        if (node == nullptr) break;
        // A node whose source text is null keeps a null text here.
        node->text = nullptr;
        if (list->text != nullptr) {
            size_t from = 0, to = 0;
            if (platform::locateEnginePiece(narrow, origins, list->text, &offset, &from, &to)) {
                // from and to index units of `wide`, so the piece is the caller's own characters
                // rather than a reconversion of the engine's bytes.
                node->text = copyUnits(wide, from, to);
            } else {
                node->text = toWideOnProcessHeap(list->text, std::strlen(list->text), true);
                if (node->text != nullptr) {
                    size_t units = 0;
                    while (node->text[units] != 0) ++units;
                    platform::restoreEngineSigns(node->text, units);
                }
            }
            // A failure on either path, copy or conversion, frees this node and ends the list.
            if (node->text == nullptr) {
                processHeapFree(node);
                break;
            }
        }
        node->kind = list->kind;
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
    return head;
}

}  // namespace kvxlang
