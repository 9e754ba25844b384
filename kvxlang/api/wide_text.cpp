#include "kvxlang/api/wide_text.h"

#include <climits>
#include <cstring>

#include "kvxlang/api/process_heap.h"
#include "platform/win32.h"

namespace kvxlang {

namespace {

constexpr UINT kShiftJis = 932;

// What stands for a character that has no Shift_JIS form: the full-width space.
constexpr char kNoFormSubstitute[] = "\x81\x40";

bool isHighSurrogate(LNG2_WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(LNG2_WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

void toAnalysisShiftJis(const LNG2_WCHAR* text, std::string* out, std::vector<uint32_t>* origins) {
    out->clear();
    if (origins != nullptr) origins->clear();
    size_t i = 0;
    for (; text != nullptr && text[i] != 0;) {
        // One character: a surrogate pair or a single unit.
        const bool pair = isHighSurrogate(text[i]) && isLowSurrogate(text[i + 1]);
        const size_t units = pair ? 2 : 1;
        char bytes[8];
        int length = 0;
        if (pair || (!isHighSurrogate(text[i]) && !isLowSurrogate(text[i]))) {
            BOOL usedDefault = FALSE;
            length = WideCharToMultiByte(kShiftJis, 0, text + i, static_cast<int>(units), bytes,
                                         sizeof bytes, nullptr, &usedDefault);
            if (usedDefault) length = 0;
        }
        if (length <= 0) {
            std::memcpy(bytes, kNoFormSubstitute, sizeof kNoFormSubstitute - 1);
            length = sizeof kNoFormSubstitute - 1;
        }
        out->append(bytes, static_cast<size_t>(length));
        if (origins != nullptr) origins->insert(origins->end(), length, static_cast<uint32_t>(i));
        i += units;
    }
    if (origins != nullptr) origins->push_back(static_cast<uint32_t>(i));
}

bool toShiftJis(const LNG2_WCHAR* text, std::string* out) {
    out->clear();
    if (text == nullptr || text[0] == 0) return true;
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
    if (length > INT_MAX) return -1;
    const int units = MultiByteToWideChar(kShiftJis, 0, text, static_cast<int>(length), nullptr, 0);
    return units > 0 ? units : -1;
}

LNG2_WCHAR* toWideOnProcessHeap(const char* text, size_t length, bool strict) {
    if (length > INT_MAX) return nullptr;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    int units = 0;
    if (length > 0) {
        units = MultiByteToWideChar(kShiftJis, flags, text, static_cast<int>(length), nullptr, 0);
        if (units <= 0) return nullptr;
    }
    auto* wide = static_cast<LNG2_WCHAR*>(
        processHeapAlloc((static_cast<size_t>(units) + 1) * sizeof(LNG2_WCHAR)));
    if (wide == nullptr) return nullptr;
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
    Lng2DivTextW** tail = &head;
    for (; list != nullptr; list = list->next) {
        auto* node = static_cast<Lng2DivTextW*>(processHeapAlloc(sizeof(Lng2DivTextW)));
        if (node == nullptr) break;
        if (list->text != nullptr) {
            node->text = toWideOnProcessHeap(list->text, std::strlen(list->text), true);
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
