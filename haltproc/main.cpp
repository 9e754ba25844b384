// Haltproc: ends the first running process with the executable name given on the command
// line, e.g. "Haltproc Sorello.exe". Shows nothing; the exit code tells whether it could look.
#include <string>

#include "haltproc/halt_process.h"
#include "platform/command_tail.h"

int main(int argc, char** argv) {
    std::string tail = kvx::platform::commandTail(argc, argv);
    return kvx::haltproc::haltProcessByName(tail.c_str());
}
