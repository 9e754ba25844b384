// Queued speech: text items, lent wave buffers and control of the worker.
#include <cstring>
#include <string>

#include "kvxapi/exports/export_frame.h"
#include "kvxapi/framework/text_conversion.h"
#include "kvxapi/linguistic/text_record.h"

using namespace kvx::api;

namespace {

constexpr uint32_t kMaxItemId = 0xC0000000u;
constexpr uint32_t kAnyAttribute = KVXATTR_HEAD | KVXATTR_MIDDLE | KVXATTR_TAIL | KVXATTR_OTHER;
// The reserved value of items queued as text.
constexpr int32_t kTextItemReserved = -1;

uint32_t queueItem(KVX_HANDLE handle, uint32_t itemId, int32_t reserved,
                   const KVX_TEXTBUFFERA* text) {
    if (text == nullptr || itemId > kMaxItemId || (text->attributes & kAnyAttribute) == 0) {
        return failWith(KVXERR_INVALPARAM);
    }
    return statusOf(KvxEngine::fromHandle(handle)->queueItem(itemId, reserved, text));
}

template <class Operation>
uint32_t control(KVX_HANDLE handle, Operation operation) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    return statusOf((KvxEngine::fromHandle(handle)->*operation)());
}

}  // namespace

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_addTextBufferA(KVX_HANDLE handle, uint32_t itemId,
                                              const KVX_TEXTBUFFERA* text) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return queueItem(handle, itemId, kTextItemReserved, text);
    });
}

KVX_API uint32_t KVX_CDECL KVX_addTextBufferW(KVX_HANDLE handle, uint32_t itemId,
                                              const KVX_TEXTBUFFERW* text) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (text == nullptr || text->data == nullptr) return failWith(KVXERR_INVALPARAM);
        // A file source holds a path, which must name exactly the file the host meant.
        ProcessHeapPtr<char> converted;
        if (textSource(text->kind) == KVXSRC_FILE) {
            std::u16string path(reinterpret_cast<const char16_t*>(text->data), text->length / 2);
            path.resize(std::char_traits<char16_t>::length(path.c_str()));
            if (uint32_t error =
                    widePathToMultiByte(reinterpret_cast<const WCHAR*>(path.c_str()), &converted)) {
                return failWith(error);
            }
        } else {
            converted = wideToMultiByte(text->data, text->length / 2);
        }
        if (!converted) return failWith(KVXERR_NOMEM);
        KVX_TEXTBUFFERA narrow = {converted.get(), static_cast<uint32_t>(strlen(converted.get())),
                                  text->attributes, text->kind};
        return queueItem(handle, itemId, kTextItemReserved, &narrow);
    });
}

KVX_API uint32_t KVX_CDECL KVX_addHamekomiBuffer(KVX_HANDLE handle, uint32_t itemId,
                                                 int32_t reserved, const KVX_TEXTBUFFERA* text) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (text != nullptr && (text->kind & KVXKIND_PHONETIC) == 0) {
            return failWith(KVXERR_INVALPARAM);
        }
        if (text != nullptr && textSource(text->kind) == KVXSRC_MEMORY &&
            (text->data == nullptr || text->length == 0)) {
            // An empty string is queued as a single NUL, so it still takes its place in the
            // order of the queue.
            static char empty[1] = {'\0'};
            KVX_TEXTBUFFERA nul = {empty, 1, text->attributes, text->kind};
            return queueItem(handle, itemId, reserved, &nul);
        }
        return queueItem(handle, itemId, reserved, text);
    });
}

KVX_API uint32_t KVX_CDECL KVX_addWaveBuffer(KVX_HANDLE handle, KVX_WAVEBUFFER* buffer) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (buffer == nullptr || buffer->data == nullptr || buffer->size == 0) {
            return failWith(KVXERR_INVALPARAM);
        }
        return statusOf(KvxEngine::fromHandle(handle)->addWaveBuffer(buffer));
    });
}

KVX_API uint32_t KVX_CDECL KVX_removeWaveBuffer(KVX_HANDLE handle, KVX_WAVEBUFFER** buffer) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (buffer == nullptr) return failWith(KVXERR_INVALPARAM);
        *buffer = KvxEngine::fromHandle(handle)->removeWaveBuffer();
        return 0;
    });
}

KVX_API uint32_t KVX_CDECL KVX_removeWaveBufferAll(KVX_HANDLE handle) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        KvxEngine::fromHandle(handle)->removeAllWaveBuffers();
        return 0;
    });
}

KVX_API uint32_t KVX_CDECL KVX_reset(KVX_HANDLE handle) {
    return guarded([&] { return control(handle, &KvxEngine::reset); });
}

KVX_API uint32_t KVX_CDECL KVX_pause(KVX_HANDLE handle) {
    return guarded([&] { return control(handle, &KvxEngine::pause); });
}

KVX_API uint32_t KVX_CDECL KVX_restart(KVX_HANDLE handle) {
    return guarded([&] { return control(handle, &KvxEngine::restart); });
}

KVX_API uint32_t KVX_CDECL KVX_stop(KVX_HANDLE handle) {
    return guarded([&] { return control(handle, &KvxEngine::stop); });
}

}  // extern "C"
