#include "kvxphon/conversion.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "kvxphon/symbol_codec.h"

namespace kvxphon {

int32_t Convert(Direction direction, const char* source, char** result, BlockAllocator allocate) {
    if (result == nullptr) return -1;
    *result = nullptr;
    if (source == nullptr) return -1;
    try {
        const std::u16string symbols = DecodeShiftJis(source, std::strlen(source));
        std::u16string converted;
        if (direction == Direction::kEngineToJeita) {
            converted = EngineToJeita(symbols);
        } else if (!JeitaToEngine(symbols, &converted)) {
            return -1;
        }
        std::string bytes;
        // Both conversions write only symbols with a Shift_JIS form; a failure here would be
        // a table fault, reported rather than handed out half-written.
        if (!EncodeShiftJis(converted, &bytes)) return -1;
        auto* block = static_cast<char*>(allocate(bytes.size() + 1));
        if (block == nullptr) return -2;
        std::memcpy(block, bytes.data(), bytes.size());
        block[bytes.size()] = '\0';
        *result = block;
        return 0;
    } catch (const std::bad_alloc&) {
        return -2;
    } catch (const std::length_error&) {
        return -2;
    }
}

}  // namespace kvxphon
