// Conversion of arbitrary bytes through the host interface, fed piece by piece the way a host
// or the worker does: convert, drop what was consumed, go on until nothing more is taken.
//
// Input: byte 0 selects the content (bit 0: phonetic string instead of text), the attributes
// (bits 1-2: head, middle or tail; bit 3 adds the ignored attribute), the reading modes
// (bits 4-7: separate and sign modes), byte 1 the divide mode of the divided-text form (values
// above 3 are refused); the rest is the data, which may hold zero bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvxapi/kvxapi.h"
#include "platform/win32.h"

namespace {

KVX_HANDLE createEngine() {
    // The small dictionary that the build compiles from tests/fixtures.
    static const std::string path = KVX_TEST_DICTIONARY_DIR "/system_basic.dic";
    KVX_CREATEPARAMA param = {};
    param.components = KVXCOMP_LINGUISTIC;
    param.systemDictionary = path.c_str();
    KVX_HANDLE handle = nullptr;
    if (KVX_createA(&handle, &param) != 0) std::abort();
    return handle;
}

const uint32_t kAttributes[] = {KVXATTR_HEAD, KVXATTR_MIDDLE, KVXATTR_TAIL,
                                KVXATTR_HEAD | KVXATTR_TAIL};
const int32_t kSeparateModes[] = {0, 2, 6, 0x1FE};

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KVX_HANDLE handle = createEngine();
    if (size < 2) return 0;
    const uint8_t options = data[0];
    const uint32_t divideMode = data[1];
    const uint32_t kind = KVXSRC_MEMORY | ((options & 1) ? KVXKIND_PHONETIC : KVXKIND_TEXT);
    uint32_t attributes = kAttributes[(options >> 1) & 3];
    if (options & 8) attributes |= KVXATTR_OTHER;
    check(KVX_setSeparateMode(handle, kSeparateModes[(options >> 4) & 3]) == 0);
    check(KVX_setSignMode(handle, (options >> 6) & 1) == 0);
    const bool divided = (options & 0x80) != 0;

    // The host's bytes exactly, with nothing after them.
    const size_t length = size - 2;
    char* text = static_cast<char*>(std::malloc(length > 0 ? length : 1));
    if (length > 0) std::memcpy(text, data + 2, length);

    size_t offset = 0;
    for (int pieces = 0; pieces < 4096; ++pieces) {
        KVX_TEXTBUFFERA input = {text + offset, static_cast<uint32_t>(length - offset), attributes,
                                 kind};
        KVX_TEXTBUFFERA output = {};
        uint32_t consumed = 0;
        KVX_DIVTEXTA* list = nullptr;
        const uint32_t status =
            divided ? KVX_PhonemeConvertA(handle, &input, &output, &consumed, &list, divideMode)
                    : KVX_convertToPhoneticStringA(handle, &input, &output, &consumed);
        if (status != 0) {
            check(output.data == nullptr && list == nullptr);
            break;
        }
        check(consumed <= input.length);
        if (output.data != nullptr) {
            check(output.length == std::strlen(output.data) || (kind & KVXKIND_PHONETIC));
            check(output.data[output.length] == '\0');
            HeapFree(GetProcessHeap(), 0, output.data);
        }
        for (const KVX_DIVTEXTA* node = list; node != nullptr; node = node->next) {
            check(node->kind <= 3);
        }
        KVX_DividedTextFreeA(list);
        offset += consumed;
        if (consumed == 0 || offset >= length) break;
    }
    std::free(text);
    return 0;
}
