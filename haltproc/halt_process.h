// Ends the first running process whose executable file name matches a given name.
#pragma once

namespace kvx::haltproc {

// Name of the executable (file name and extension) at the end of a path: after the last '\',
// '/' or ':' (drive), as a Windows path splits.
const char* executableName(const char* path);

// Runs the whole program over its command line without the program name; returns the exit
// code: 0 for an empty name or a finished walk (match or not), 1 when the snapshot or its
// first entry cannot be had. The name is compared with each process's executable name
// ignoring case. Only processes of the calling user are ended, and never the caller itself:
// such a match is passed over and the walk goes on.
int haltProcessByName(const char* commandTail);

}  // namespace kvx::haltproc
