#include "platform/posix/object_names.h"

#include <mutex>
#include <unordered_map>

#include "platform/win32.h"

namespace kvx::platform {
namespace {

// Windows allows object names up to 32,767 UTF-16 units; the same bound keeps names sane here.
constexpr size_t kMaxNameLength = 32767;

struct NameTable {
    // Never held while taking the kernel lock: the kernel lock may be held when a named
    // object's last reference goes and its destructor comes here.
    std::mutex lock;
    struct Entry {
        const Waitable* object;
        std::weak_ptr<Waitable> weak;
    };
    std::unordered_map<std::string, Entry> entries;
};

NameTable& names() {
    static NameTable* table = new NameTable;  // outlives every static destructor
    return *table;
}

}  // namespace

bool normaliseObjectName(LPCSTR name, std::string* out) {
    out->clear();
    if (name == nullptr || name[0] == '\0') return true;
    std::string key(name);
    if (key.size() > kMaxNameLength) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    for (const char* prefix : {"Global\\", "Local\\"}) {
        size_t length = std::char_traits<char>::length(prefix);
        if (key.compare(0, length, prefix) == 0) {
            key.erase(0, length);
            break;
        }
    }
    if (key.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    *out = std::move(key);
    return true;
}

std::shared_ptr<Waitable> findOrCreateNamed(const std::string& name,
                                            const std::function<std::shared_ptr<Waitable>()>& make,
                                            bool* existed) {
    InternalSection section;
    NameTable& table = names();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.entries.find(name);
    if (it != table.entries.end()) {
        if (std::shared_ptr<Waitable> object = it->second.weak.lock()) {
            *existed = true;
            return object;
        }
    }
    std::shared_ptr<Waitable> object = make();
    if (!object) return nullptr;
    // Named only once it is in the table: if the insertion throws, the object dies unnamed
    // here, and its destructor does not come back for the lock held now.
    table.entries[name] = NameTable::Entry{object.get(), object};
    object->setName(name);
    *existed = false;
    return object;
}

std::shared_ptr<Waitable> findNamed(const std::string& name) {
    InternalSection section;
    NameTable& table = names();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.entries.find(name);
    if (it == table.entries.end()) return nullptr;
    return it->second.weak.lock();
}

void forgetName(const std::string& name, const Waitable* object) {
    InternalSection section;
    NameTable& table = names();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.entries.find(name);
    // The entry may already name a newer object made after this one's last reference went.
    if (it != table.entries.end() && it->second.object == object) table.entries.erase(it);
}

}  // namespace kvx::platform
