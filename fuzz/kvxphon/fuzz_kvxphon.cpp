// Both conversions on arbitrary bytes, and the invariants that hold between them:
//  - engine -> JEITA never fails on content, and its result is always valid JEITA;
//  - after one trip through JEITA the engine string is a fixed point: converting it to JEITA
//    again gives the same JEITA string;
//  - whatever JEITA source is accepted converts to an engine string that behaves the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvxphon/kvxphon.h"

namespace {

std::string Convert(int32_t (*convert)(const char*, char**), const std::string& source,
                    int32_t* code) {
    char* out = nullptr;
    *code = convert(source.c_str(), &out);
    if (*code != 0) {
        if (out != nullptr) abort();  // a failure hands out nothing
        return std::string();
    }
    if (out == nullptr) abort();
    std::string text(out);
    if (PhonemeConvFree(out) != 0) abort();
    return text;
}

// engine string -> JEITA -> engine -> JEITA must reproduce the first JEITA string, and the
// JEITA string must be accepted.
void CheckFixedPoint(const std::string& engine) {
    int32_t code = 0;
    const std::string jeita = Convert(PhonemeConvVX2JEITA, engine, &code);
    if (code != 0) abort();
    const std::string engine2 = Convert(PhonemeConvJEITA2VX, jeita, &code);
    if (code != 0) abort();
    const std::string jeita2 = Convert(PhonemeConvVX2JEITA, engine2, &code);
    if (code != 0 || jeita2 != jeita) abort();
    const std::string engine3 = Convert(PhonemeConvJEITA2VX, jeita2, &code);
    if (code != 0 || engine3 != engine2) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Sources are NUL-terminated strings: cut at the first NUL.
    const std::string source(reinterpret_cast<const char*>(data),
                             strnlen(reinterpret_cast<const char*>(data), size));
    CheckFixedPoint(source);

    int32_t code = 0;
    const std::string engine = Convert(PhonemeConvJEITA2VX, source, &code);
    if (code != 0 && code != -1) abort();
    if (code == 0) CheckFixedPoint(engine);
    return 0;
}
