#include "haltproc/process_owner.h"

#if defined(_WIN32)
#include <memory>
#include <vector>
#endif

namespace kvx::haltproc {

#if defined(_WIN32)
namespace {

// The user SID of a process's token, copied into owned storage; empty on failure.
std::vector<BYTE> tokenUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> info(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
        info.clear();
    }
    CloseHandle(token);
    return info;
}

}  // namespace

bool belongsToCallingUser(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return false;
    std::vector<BYTE> theirs = tokenUser(process);
    CloseHandle(process);
    std::vector<BYTE> ours = tokenUser(GetCurrentProcess());
    if (theirs.empty() || ours.empty()) return false;
    const auto* a = reinterpret_cast<const TOKEN_USER*>(theirs.data());
    const auto* b = reinterpret_cast<const TOKEN_USER*>(ours.data());
    return EqualSid(a->User.Sid, b->User.Sid) != FALSE;
}
#else
bool belongsToCallingUser(DWORD) {
    return true;
}
#endif

}  // namespace kvx::haltproc
