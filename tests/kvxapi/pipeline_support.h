// Helpers of the speech pipeline's tests: a host that records what the engine tells it and
// can lend buffers again, and a linguistic stand-in that analyses one unit (up to "。") per
// call, as the real library does, and says each unit as a fixed sound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kvxapi/engine/component_libraries.h"
#include "kvxapi/kvxapi.h"
#include "platform/win32.h"
#include "tests/kvxapi/waveform_test_voice.h"

namespace kvx::api::testing {

// A bound on waiting for something that must happen; reaching it means the test failed.
constexpr auto kPatience = std::chrono::seconds(20);

// One notification, with a copy of a handed-back buffer as it was at that moment.
struct Heard {
    uint32_t code = 0;
    uintptr_t param = 0;
    DWORD thread = 0;
    KVX_WAVEBUFFER buffer = {};
    std::vector<uint8_t> audio;
};

class RecordingHost {
  public:
    // Lend every buffer handed back without an error again, from the notification.
    bool relend = false;

    void hear(KVX_HANDLE engine, uint32_t code, uintptr_t param) {
        Heard heard;
        heard.code = code;
        heard.param = param;
        heard.thread = GetCurrentThreadId();
        KVX_WAVEBUFFER* buffer = nullptr;
        if (code == KVXNOTIFY_WAVEBUFFER) {
            buffer = reinterpret_cast<KVX_WAVEBUFFER*>(param);
            heard.buffer = *buffer;
            const auto* bytes = static_cast<const uint8_t*>(buffer->data);
            heard.audio.assign(bytes, bytes + buffer->written);
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            heard_.push_back(std::move(heard));
        }
        changed_.notify_all();
        if (buffer != nullptr && relend && buffer->error == 0) KVX_addWaveBuffer(engine, buffer);
    }

    bool waitFor(const std::function<bool(const std::vector<Heard>&)>& done) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, kPatience, [&] { return done(heard_); });
    }
    bool waitForCount(uint32_t code, size_t count) {
        return waitFor(
            [&](const std::vector<Heard>& heard) { return countOf(heard, code) >= count; });
    }
    void clear() {
        std::lock_guard<std::mutex> guard(lock_);
        heard_.clear();
    }
    std::vector<Heard> heard() {
        std::lock_guard<std::mutex> guard(lock_);
        return heard_;
    }
    static size_t countOf(const std::vector<Heard>& heard, uint32_t code) {
        size_t count = 0;
        for (const Heard& h : heard) count += h.code == code ? 1 : 0;
        return count;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Heard> heard_;
};

inline RecordingHost*& currentHost() {
    static RecordingHost* host = nullptr;
    return host;
}

inline int32_t KVX_CALLBACK_CC hearNotification(KVX_HANDLE engine, uint32_t code, int32_t,
                                                uintptr_t param1, uintptr_t) {
    if (RecordingHost* host = currentHost()) host->hear(engine, code, param1);
    return 0;
}

// The audio of the buffers handed back, in order.
inline std::vector<uint8_t> audioOf(const std::vector<Heard>& heard) {
    std::vector<uint8_t> audio;
    for (const Heard& h : heard) {
        if (h.code == KVXNOTIFY_WAVEBUFFER)
            audio.insert(audio.end(), h.audio.begin(), h.audio.end());
    }
    return audio;
}

// Host buffers of one size.
class BufferPool {
  public:
    BufferPool(size_t count, uint32_t size)
        : storage_(count, std::vector<uint8_t>(size)), buffers_(count) {
        for (size_t i = 0; i < count; ++i) {
            buffers_[i] = {};
            buffers_[i].data = storage_[i].data();
            buffers_[i].size = size;
        }
    }
    KVX_WAVEBUFFER* at(size_t i) { return &buffers_[i]; }
    size_t size() const { return buffers_.size(); }
    bool lendAll(KVX_HANDLE engine) {
        for (KVX_WAVEBUFFER& buffer : buffers_) {
            if (KVX_addWaveBuffer(engine, &buffer) != 0) return false;
        }
        return true;
    }

  private:
    std::vector<std::vector<uint8_t>> storage_;
    std::vector<KVX_WAVEBUFFER> buffers_;
};

// The phonetic string every analysed unit is spoken as: the DTMF key "1", 400 ms.
inline const std::string& unitSound() {
    static const std::string sound = sjis("＃４９，");
    return sound;
}

// The units the stand-in analysed, in order.
struct UnitLog {
    std::mutex lock;
    std::vector<std::string> units;
    std::vector<uint16_t> modes;
};

inline UnitLog& unitLog() {
    static UnitLog log;
    return log;
}

inline int32_t unitCreate(LNG2_HANDLE* handle, Lng2DictionarySet*, int32_t) {
    static int token;
    *handle = reinterpret_cast<LNG2_HANDLE>(&token);
    return 0;
}
inline int32_t unitDestroy(LNG2_HANDLE) {
    return 0;
}
inline int32_t unitReset(LNG2_HANDLE) {
    return 0;
}
// Modes 1 and 2 take one unit, up to and with "。", or all of a text without one (the end
// of the text ends a unit); mode 3 takes everything.
inline int32_t unitAnalyze(LNG2_HANDLE, Lng2AnalyzeRecord* record, Lng2DivText** divided, int32_t) {
    if (divided != nullptr) *divided = nullptr;
    const char* text = record->text;
    const size_t length = std::strlen(text);
    size_t take = length;
    if (record->mode != LNG2MODE_ALL) {
        for (size_t i = 0; i < length;) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte == 0x81 && i + 1 < length && static_cast<unsigned char>(text[i + 1]) == 0x42) {
                take = i + 2;
                break;
            }
            i += ((byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0) ? 2 : 1;
        }
    }
    {
        std::lock_guard<std::mutex> guard(unitLog().lock);
        unitLog().units.emplace_back(text, take);
        unitLog().modes.push_back(record->mode);
    }
    record->text += take;
    const std::string& sound = unitSound();
    auto* result =
        static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sound.size() + 1));
    std::memcpy(result, sound.data(), sound.size());
    record->result = result;
    record->resultLength = static_cast<uint32_t>(sound.size());
    return 0;
}

// The unit analyser with the real waveform library.
inline const ComponentLibraries& unitLibraries() {
    static const LinguisticLibrary linguistic = [] {
        LinguisticLibrary l = {&unitCreate, &unitDestroy, &unitReset};
        l.analyze = &unitAnalyze;
        l.freeMem = &LNG2_freeMem;
        l.freeDivText = &LNG2_freeDivTextA;
        return l;
    }();
    static const ComponentLibraries libraries = {&linguistic, linkedLibraries().waveform};
    return libraries;
}

}  // namespace kvx::api::testing
