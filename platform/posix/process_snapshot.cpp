// Toolhelp process snapshots and process termination over /proc.
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/kernel_object.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

struct ProcessRecord {
    DWORD id;
    DWORD parentId;
    DWORD threads;
    std::string exePath;
};

class ProcessSnapshot : public KernelObject {
  public:
    explicit ProcessSnapshot(std::vector<ProcessRecord> records) : records_(std::move(records)) {}
    const std::vector<ProcessRecord>& records() const { return records_; }
    size_t next = 0;

  private:
    std::vector<ProcessRecord> records_;
};

class ProcessObject : public KernelObject {
  public:
    explicit ProcessObject(pid_t id) : id_(id) {}
    pid_t id() const { return id_; }

  private:
    pid_t id_;
};

bool readWholeFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The executable path of a process: its exe link, else the first word of its command line,
// else its short command name (kernel threads have neither).
std::string exePathOf(const std::string& dir) {
    std::vector<char> link(4096);
    ssize_t n = ::readlink((dir + "/exe").c_str(), link.data(), link.size() - 1);
    if (n > 0) {
        std::string path(link.data(), static_cast<size_t>(n));
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() &&
            path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
            path.resize(path.size() - deleted.size());
        }
        return path;
    }
    std::string text;
    if (readWholeFile(dir + "/cmdline", &text) && !text.empty()) {
        return std::string(text.c_str());  // up to the first NUL
    }
    if (readWholeFile(dir + "/comm", &text)) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    return std::string();
}

// Parent id and thread count from /proc/<pid>/stat; the command name in parentheses may
// itself contain blanks and parentheses, so the fields are counted after the last ')'.
void readStat(const std::string& dir, ProcessRecord* record) {
    std::string text;
    if (!readWholeFile(dir + "/stat", &text)) return;
    size_t close = text.rfind(')');
    if (close == std::string::npos) return;
    std::vector<std::string> fields;
    size_t pos = close + 1;
    while (pos < text.size() && fields.size() < 18) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) fields.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    // fields[0] is the state, [1] the parent id, [17] the thread count.
    if (fields.size() > 1)
        record->parentId = static_cast<DWORD>(strtoul(fields[1].c_str(), nullptr, 10));
    if (fields.size() > 17)
        record->threads = static_cast<DWORD>(strtoul(fields[17].c_str(), nullptr, 10));
}

bool parseProcessId(const char* name, DWORD* id) {
    if (*name == '\0') return false;
    unsigned long value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<unsigned long>(*p - '0');
        if (value > 0x7FFFFFFFul) return false;
    }
    *id = static_cast<DWORD>(value);
    return true;
}

bool fillEntry(HANDLE handle, LPPROCESSENTRY32 entry, bool first) {
    std::shared_ptr<ProcessSnapshot> snapshot = lookupHandleAs<ProcessSnapshot>(handle);
    if (!snapshot) return false;
    if (entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (first) snapshot->next = 0;
    if (snapshot->next >= snapshot->records().size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    const ProcessRecord& record = snapshot->records()[snapshot->next++];
    DWORD size = entry->dwSize;
    memset(entry, 0, sizeof(PROCESSENTRY32));
    entry->dwSize = size;
    entry->cntUsage = 1;
    entry->th32ProcessID = record.id;
    entry->cntThreads = record.threads;
    entry->th32ParentProcessID = record.parentId;
    // Cut at a UTF-8 character boundary so a long path never ends in half a character.
    size_t n = std::min(record.exePath.size(), sizeof(entry->szExeFile) - 1);
    while (n > 0 && n < record.exePath.size() &&
           (static_cast<unsigned char>(record.exePath[n]) & 0xC0) == 0x80) {
        --n;
    }
    memcpy(entry->szExeFile, record.exePath.data(), n);
    entry->szExeFile[n] = '\0';
    return true;
}

}  // namespace
}  // namespace kvx::platform

using namespace kvx::platform;

extern "C" HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if ((flags & TH32CS_SNAPPROCESS) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<ProcessRecord> records;
    try {
        while (dirent* item = ::readdir(dir)) {
            DWORD id = 0;
            if (!parseProcessId(item->d_name, &id)) continue;
            std::string path = std::string("/proc/") + item->d_name;
            ProcessRecord record{id, 0, 0, exePathOf(path)};
            readStat(path, &record);
            records.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        ::closedir(dir);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    ::closedir(dir);
    // Toolhelp lists processes in a stable order; ascending ids are the closest match.
    std::sort(records.begin(), records.end(),
              [](const ProcessRecord& a, const ProcessRecord& b) { return a.id < b.id; });
    std::shared_ptr<ProcessSnapshot> snapshot;
    try {
        snapshot = std::make_shared<ProcessSnapshot>(std::move(records));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = registerHandle(std::move(snapshot));
    return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

extern "C" BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return fillEntry(snapshot, entry, true) ? TRUE : FALSE;
}

extern "C" BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return fillEntry(snapshot, entry, false) ? TRUE : FALSE;
}

extern "C" HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    if (processId == 0 || processId > 0x7FFFFFFFu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    struct stat st;
    std::string dir = "/proc/" + std::to_string(processId);
    if (::stat(dir.c_str(), &st) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);  // what Windows reports for a gone process
        return nullptr;
    }
    // Another user's process stays out of reach, even for a privileged caller.
    if (st.st_uid != ::geteuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::shared_ptr<ProcessObject> process;
    try {
        process = std::make_shared<ProcessObject>(static_cast<pid_t>(processId));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return registerHandle(std::move(process));
}

extern "C" BOOL TerminateProcess(HANDLE handle, UINT) {
    std::shared_ptr<ProcessObject> process = lookupHandleAs<ProcessObject>(handle);
    if (!process) return FALSE;
    if (::kill(process->id(), SIGKILL) != 0) {
        SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

extern "C" DWORD GetCurrentProcessId(void) {
    return static_cast<DWORD>(::getpid());
}

extern "C" int lstrcmpiA(LPCSTR a, LPCSTR b) {
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a == nullptr ? "" : a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b == nullptr ? "" : b);
    while (*p != '\0' && fold(*p) == fold(*q)) {
        ++p;
        ++q;
    }
    return fold(*p) - fold(*q);
}
