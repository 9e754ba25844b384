// The command line of a program without the program's own name, as Windows programs see it.
//
// On Windows this is the process's command line with the first word (quoted or not) and the
// blanks after it removed. On POSIX, where the shell has already split the line into words,
// the words after the program name are joined with single blanks, so a blank kept inside a
// quoted word stays part of the text.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kvx::platform {

inline std::string commandTail([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#if defined(_WIN32)
    const char* p = GetCommandLineA();
    if (p == nullptr) return std::string();
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return std::string(p);
#else
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
#endif
}

}  // namespace kvx::platform
