#include "saytext/sorello_voice/speech_engine.h"

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "kvxapi/kvxapi.h"
#include "platform/win32.h"
#include "saytext/sorello_voice/audio_output.h"

struct CSpeechEngine::Impl {
    KVX_HANDLE engine = nullptr;
    HANDLE thread = nullptr;
    std::atomic<bool> busy{false};
    std::atomic<bool> stopping{false};
    std::string phonetic;

    ~Impl() {
        stop();
        if (engine != nullptr) KVX_delete(engine);
    }

    void stop() {
        if (thread == nullptr) return;
        stopping = true;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
        stopping = false;
    }

    // The phonetic symbol string of the whole text, converted piece by piece.
    bool convert(const char* text) {
        phonetic.clear();
        std::string input = text;
        size_t done = 0;
        while (done < input.size()) {
            KVX_TEXTBUFFERA in{&input[done], static_cast<uint32_t>(input.size() - done),
                               KVXATTR_TAIL, KVXSRC_MEMORY | KVXKIND_TEXT};
            KVX_TEXTBUFFERA result{};
            uint32_t consumed = 0;
            uint32_t rc = KVX_convertToPhoneticStringA(engine, &in, &result, &consumed);
            if (rc != 0) {
                fprintf(stderr, "SorelloVoice: the text could not be read (0x%08X)\n", rc);
                return false;
            }
            if (result.data != nullptr) {
                phonetic.append(result.data, result.length);
                HeapFree(GetProcessHeap(), 0, result.data);
            }
            if (consumed == 0) break;
            done += consumed;
        }
        if (phonetic.empty()) fprintf(stderr, "SorelloVoice: the text gives nothing to speak\n");
        return !phonetic.empty();
    }

    // The speaking thread: generates the audio and hands it to the output.
    void speak() {
        WAVEFORMATEX* wave = nullptr;
        if (KVX_getWaveFormat(engine, &wave) != 0 || wave == nullptr) return;
        kvx::sorello::AudioFormat format;
        format.formatTag = wave->wFormatTag;
        format.channels = wave->nChannels;
        format.sampleRate = wave->nSamplesPerSec;
        format.bitsPerSample = wave->wBitsPerSample;
        format.blockAlign = wave->nBlockAlign;
        KVX_freeWaveFormat(wave);
        std::unique_ptr<kvx::sorello::AudioOutput> output = kvx::sorello::openAudioOutput(format);
        if (KVX_generatePcmStartA(engine, phonetic.c_str(),
                                  static_cast<uint32_t>(phonetic.size())) != 0) {
            return;
        }
        std::vector<char> buffer(8192);
        bool ok = true;
        while (ok && !stopping) {
            uint32_t written = 0;
            uint32_t rc = KVX_generatePcm(engine, buffer.data(),
                                          static_cast<uint32_t>(buffer.size()), &written);
            if (rc != 0 && rc != 1) break;
            ok = output->write(buffer.data(), written);
            if (rc == 0) break;
        }
        KVX_generatePcmStop(engine);
        if (ok && !stopping) output->finish();
    }

    static unsigned WINAPI threadMain(void* self) {
        auto* impl = static_cast<Impl*>(self);
        impl->speak();
        impl->busy = false;
        return 0;
    }
};

CSpeechEngine::CSpeechEngine() : impl_(std::make_unique<Impl>()) {}
CSpeechEngine::~CSpeechEngine() = default;

int CSpeechEngine::Init(int) {
    if (impl_->engine != nullptr) return 1;
    const char* voice = getenv("SORELLO_VOICE");
    const char* dictionary = getenv("SORELLO_DICTIONARY");
    if (voice == nullptr || dictionary == nullptr) {
        fprintf(stderr,
                "SorelloVoice: set SORELLO_VOICE and SORELLO_DICTIONARY to the voice and "
                "dictionary files\n");
        return 0;
    }
    KVX_CREATEPARAMA param{};
    param.components = KVXCOMP_ALL;
    param.systemDictionary = dictionary;
    param.waveDictionary = voice;
    param.notifyMode = KVXMODE_SYNC;
    uint32_t rc = KVX_createA(&impl_->engine, &param);
    if (rc != 0) {
        fprintf(stderr, "SorelloVoice: the engine could not be opened (0x%08X)\n", rc);
        impl_->engine = nullptr;
        return 0;
    }
    return 1;
}

int CSpeechEngine::SetVoiceType(int voice, int) {
    if (impl_->engine == nullptr || voice < 1) return 0;
    // The engine has a female (1) and a male (2) voice.
    return KVX_setVoiceType(impl_->engine, (voice - 1) % 2 + 1) == 0;
}
int CSpeechEngine::SetIntonation(int level) {
    return impl_->engine != nullptr && KVX_setIntonation(impl_->engine, level) == 0;
}
int CSpeechEngine::SetPitch(int level) {
    return impl_->engine != nullptr && KVX_setPitch(impl_->engine, level) == 0;
}
int CSpeechEngine::SetSpeed(int level) {
    return impl_->engine != nullptr && KVX_setSpeed(impl_->engine, level) == 0;
}
int CSpeechEngine::SetVolume(int level) {
    return impl_->engine != nullptr && KVX_setVolume(impl_->engine, level) == 0;
}

int CSpeechEngine::Start(const char* text) {
    impl_->stop();
    if (impl_->engine == nullptr || text == nullptr || !impl_->convert(text)) return 0;
    impl_->busy = true;
    uintptr_t thread = _beginthreadex(nullptr, 0, &Impl::threadMain, impl_.get(), 0, nullptr);
    if (thread == 0) {
        impl_->busy = false;
        return 0;
    }
    impl_->thread = reinterpret_cast<HANDLE>(thread);
    return 1;
}

int CSpeechEngine::IsBusy() {
    return impl_->busy ? 1 : 0;
}

int CSpeechEngine::Stop() {
    impl_->stop();
    return 1;
}
