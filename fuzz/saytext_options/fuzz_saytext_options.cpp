// Saytext command lines: any bytes must give options or none, within the stated limits.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "saytext/command_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    kvx::saytext::readVoiceSettings(line);
    if (auto text = kvx::saytext::findOption(line, "/text", kvx::saytext::kTextValueLimit)) {
        if (text->size() > kvx::saytext::kTextValueLimit) __builtin_trap();
    }
    return 0;
}
