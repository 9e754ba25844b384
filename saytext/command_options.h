// The options of Saytext's command line: "/name=value" words separated by blanks.
#pragma once

#include <stddef.h>

#include <optional>
#include <string>

namespace kvx::saytext {

// How much of the command line is looked at, and how long values may be.
constexpr size_t kCommandLineCopyBytes = 10240;  // including the terminator
constexpr size_t kNumberValueLimit = 255;
constexpr size_t kTextValueLimit = 10239;

// Finds the first blank-separated word containing name directly followed by "=" and gives
// what follows the "=" (cut to limit characters). A name inside a longer one ("/text" in
// "/textfile=...") does not match, since "=" does not follow it.
std::optional<std::string> findOption(const std::string& commandLine, const char* name,
                                      size_t limit);

// The voice settings, each present only when given and within its range.
struct VoiceSettings {
    std::optional<int> voice;       // 1 ... 7
    std::optional<int> intonation;  // 0 ... 3
    std::optional<int> pitch;       // 1 ... 5
    std::optional<int> speed;       // 0 ... 9
    std::optional<int> volume;      // 0 ... 9
};

// Numbers are read as atoi reads them: leading digits after an optional sign, else 0.
VoiceSettings readVoiceSettings(const std::string& commandLine);

// The text to speak: the "/text" value, or else the bytes of the "/textfile" file.
// Nothing when "/text" is empty, or the file is missing, empty or unreadable.
std::optional<std::string> readText(const std::string& commandLine);

}  // namespace kvx::saytext
