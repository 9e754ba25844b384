#include "saytext/command_options.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

#include "platform/win32.h"

namespace kvx::saytext {

std::optional<std::string> findOption(const std::string& commandLine, const char* name,
                                      size_t limit) {
    const std::string copy = commandLine.substr(0, kCommandLineCopyBytes - 1);
    const std::string key = name;
    size_t pos = 0;
    while (pos < copy.size()) {
        while (pos < copy.size() && copy[pos] == ' ') ++pos;
        size_t end = copy.find(' ', pos);
        if (end == std::string::npos) end = copy.size();
        if (end > pos) {
            const std::string word = copy.substr(pos, end - pos);
            size_t at = word.find(key);
            if (at != std::string::npos && at + key.size() < word.size() &&
                word[at + key.size()] == '=') {
                return word.substr(at + key.size() + 1, limit);
            }
        }
        pos = end;
    }
    return std::nullopt;
}

namespace {

// atoi without its undefined behaviour on overflow: the value saturates instead.
int readNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<int> numberOption(const std::string& commandLine, const char* name, int low,
                                int high) {
    std::optional<std::string> value = findOption(commandLine, name, kNumberValueLimit);
    if (!value) return std::nullopt;
    int n = readNumber(*value);
    if (n < low || n > high) return std::nullopt;
    return n;
}

// The whole content of a file, or nothing when it cannot be opened, is empty or cannot be
// read in full.
std::optional<std::string> readFileText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> text;
    DWORD size = GetFileSize(file, nullptr);
    if (size != INVALID_FILE_SIZE && size > 0) {
        try {
            std::string bytes(size, '\0');
            DWORD got = 0;
            if (ReadFile(file, &bytes[0], size, &got, nullptr) && got == size)
                text = std::move(bytes);
        } catch (const std::bad_alloc&) {
        }
    }
    CloseHandle(file);
    return text;
}

}  // namespace

VoiceSettings readVoiceSettings(const std::string& commandLine) {
    VoiceSettings s;
    s.voice = numberOption(commandLine, "/voice", 1, 7);
    s.intonation = numberOption(commandLine, "/accent", 0, 3);
    s.pitch = numberOption(commandLine, "/pitch", 1, 5);
    s.speed = numberOption(commandLine, "/speed", 0, 9);
    s.volume = numberOption(commandLine, "/volume", 0, 9);
    return s;
}

std::optional<std::string> readText(const std::string& commandLine) {
    if (std::optional<std::string> text = findOption(commandLine, "/text", kTextValueLimit)) {
        if (text->empty()) return std::nullopt;
        return text;
    }
    std::optional<std::string> path = findOption(commandLine, "/textfile", kTextValueLimit);
    if (!path || path->empty()) return std::nullopt;
    std::optional<std::string> text = readFileText(*path);
    // The engine takes a NUL-terminated string: a file's text ends at its first NUL byte.
    if (text) text->resize(strnlen(text->c_str(), text->size()));
    if (text && text->empty()) return std::nullopt;
    return text;
}

}  // namespace kvx::saytext
