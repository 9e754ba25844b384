#include "haltproc/halt_process.h"

#include "haltproc/process_owner.h"
#include "platform/win32.h"

namespace kvx::haltproc {

const char* executableName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    }
    return name;
}

namespace {

// Ends the process when it is one we may end; false when it is passed over.
bool endIfOurs(DWORD processId) {
    if (processId == GetCurrentProcessId()) return false;
    if (!belongsToCallingUser(processId)) return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, TRUE, processId);
    if (process == nullptr) return false;
    TerminateProcess(process, 0);  // a failure is not reported: the walk has found its match
    CloseHandle(process);
    return true;
}

}  // namespace

int haltProcessByName(const char* commandTail) {
    const char* target = commandTail;
    while (*target == ' ' || *target == '\t') ++target;
    if (*target == '\0') return 0;

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 1;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    if (!Process32First(snapshot, &entry)) {
        CloseHandle(snapshot);
        return 1;
    }
    do {
        if (lstrcmpiA(executableName(entry.szExeFile), target) == 0 &&
            endIfOurs(entry.th32ProcessID)) {
            break;
        }
    } while (Process32Next(snapshot, &entry));
    CloseHandle(snapshot);
    return 0;
}

}  // namespace kvx::haltproc
