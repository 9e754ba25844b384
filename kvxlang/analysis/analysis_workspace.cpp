#include "kvxlang/analysis/analysis_workspace.h"

#include <new>

#include "platform/win32.h"

namespace kvxlang {
namespace {

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    bool ok = size != INVALID_FILE_SIZE && high == 0;
    try {
        if (ok) out->resize(size);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    DWORD done = 0;
    while (ok && done < size) {
        DWORD got = 0;
        if (!ReadFile(file, out->data() + done, size - done, &got, nullptr) || got == 0) {
            ok = false;
        }
        done += got;
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

bool AnalysisWorkspace::attach(const uint8_t* image, size_t size) {
    attachedByCaller_ = attachReader(image, size);
    return attachedByCaller_;
}

bool AnalysisWorkspace::attachReader(const uint8_t* image, size_t size) {
    auto reader = std::make_unique<SystemDictionary>();
    if (reader->attach(image, size) != SystemDictionaryStatus::kOk) return false;
    reader_ = std::move(reader);
    convertFixedExpressions();
    return true;
}

SystemDictionary* AnalysisWorkspace::systemDictionary(const std::string& path) {
    if (reader_ && path == loadedPath_) return reader_.get();
    if (loadFailed_ && path == loadedPath_) return nullptr;
    loadedPath_ = path;
    reader_.reset();
    fixed_.clear();
    loadFailed_ = !readWholeFile(path, &image_) || !attachReader(image_.data(), image_.size());
    return loadFailed_ ? nullptr : reader_.get();
}

void AnalysisWorkspace::convertFixedExpressions() {
    fixed_.clear();
    for (const FixedExpressionGroup& g : reader_->fixedExpressions()) {
        FixedExpression e;
        e.firstCharacter = g.firstCharacter;
        e.surface = g.surfaceCharacters.data();
        e.surfaceLength = g.surfaceCharacters.size();
        e.compound = &g.compound;
        e.words = g.words.data();
        e.wordCount = g.words.size();
        fixed_.push_back(e);
    }
}

}  // namespace kvxlang
