// KvxWaveform: the engine's waveform component, owner of one waveform library handle.
//
// It opens the wave dictionary for the output format the host asked for, holds the voice
// settings and runs the prepare / generate / stop protocol of the library. Two locks: the
// state lock guards the handle and the settings and is held for the length of each
// operation; the generation lock keeps one generation at a time and is only ever tried, so a
// second generation fails at once with KVXERR_BUSY instead of waiting. The order is always
// state lock first.
#pragma once

#include <cstdint>
#include <string>

#include "kvxapi/engine/component_libraries.h"
#include "kvxapi/formats/wave_dictionary_info.h"
#include "kvxapi/framework/kvx_object.h"
#include "kvxapi/framework/mutex.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {

class KvxWaveform : public KvxObject {
  public:
    // Which utterance is open: none, one prepared without marks (plain) or with marks.
    enum class Utterance { kNone, kPlain, kMarked };
    // Which utterances an operation may act on.
    enum class Family { kAny, kPlain, kMarked };

    explicit KvxWaveform(const WaveformLibrary* library);
    ~KvxWaveform() override;

    // Opens the wave dictionary at path for `format` (null: the dictionary's own format) and
    // captures the voice settings that reset restores. type is accepted without effect. A
    // failure leaves the component closed.
    virtual bool open(const char* path, int32_t type, const WAVEFORMATEX* format);
    // Ends any utterance and restores the voice settings captured at open. The parameter
    // mode, echo ratio and wave-make ratio stay as they are.
    virtual bool reset();

    // The parameter mode: 0 (levels) or 1 (steps).
    virtual bool getMode(int32_t* mode);
    virtual bool setMode(int32_t mode);

    // Voice settings; their ranges are those the library enforces. The voice type is the
    // dictionary's and cannot be changed (setting 1 or 2 is accepted and does nothing); tone
    // and emphasis are one setting.
    virtual bool getVoiceType(int32_t* value);
    virtual bool getSpeed(int32_t* value);
    virtual bool getSpeedRate(int32_t* value);
    virtual bool getPitch(int32_t* value);
    virtual bool getVolume(int32_t* value);
    virtual bool getTone(int32_t* value);
    virtual bool getEmphasis(int32_t* value);
    virtual bool getIntonation(int32_t* value);
    virtual bool setVoiceType(int32_t value);
    virtual bool setSpeed(int32_t value);
    virtual bool setSpeedRate(int32_t value);
    virtual bool setPitch(int32_t value);
    virtual bool setVolume(int32_t value);
    virtual bool setTone(int32_t value);
    virtual bool setEmphasis(int32_t value);
    virtual bool setIntonation(int32_t value);

    // A copy of the output format on the process heap (free with KVX_freeWaveFormat).
    virtual bool getWaveFormat(WAVEFORMATEX** format);

    // Opens an utterance of the phonetic string (length bytes; 0 means up to its NUL).
    // marked 1 opens a marked utterance with the divided-text list `marks`, 0 a plain one.
    // KVXERR_SEQUENCE while an utterance is open.
    virtual bool prepare(const char* string, uint32_t length, int32_t marked,
                         const KVX_DIVTEXTA* marks);
    // Fills buffer with the next audio of the open utterance of `family`; *more tells
    // whether more follows. Boundary information is handed out only for a marked utterance.
    // KVXERR_SEQUENCE when no utterance of that family is open.
    virtual bool generate(void* buffer, uint32_t size, uint32_t* written, bool* more,
                          KVX_BOUNDINFO* boundInfo, Family family = Family::kAny);
    // Closes the open utterance; nothing to do when none is open. KVXERR_SEQUENCE when the
    // open utterance is not of `family`.
    virtual bool stop(Family family = Family::kAny);
    // The end of the first paragraph of a phonetic string within length bytes (just past its
    // first unit end) and the bytes up to it; null and 0 when there is none. Needs no handle.
    virtual const char* findParagraph(const char* string, uint32_t length, uint32_t* consumed);

    virtual bool setEchoRatio(double ratio);
    virtual bool getEchoRatio(double* ratio);
    virtual bool setWaveMakeRatio(double ratio);
    virtual bool getWaveMakeRatio(double* ratio);

    // Waits for the state lock without limit; KVXERR_CREATEOBJECT when the locks could not
    // be created.
    bool lockState();
    void unlockState();
    // For a generation that spans several calls (the engine's worker): tries the generation
    // lock (KVXERR_BUSY when another thread generates) and keeps it until
    // unlockGeneration. The lock is re-entrant, so prepare, generate and stop of the same
    // thread pass it meanwhile.
    bool lockGeneration();
    void unlockGeneration();

    void close();
    bool hasHandle();
    Utterance utterance();
    // The wave dictionary path as given at open ("" when closed) into buffer of `size`
    // bytes; KVXERR_NOMEM when it does not fit.
    bool getPath(char* buffer, size_t size);

    // Pitch as a frequency, in parameter mode 0 only (KVXERR_INVALMODE otherwise).
    // selector KVXPITCH_CURRENT: the frequency last chosen; KVXPITCH_BASE: the base
    // frequency of the current pitch level.
    bool getPitchByFrequency(uint32_t* frequency, int32_t selector);
    // Chooses the pitch level nearest to frequency (0: the lowest, 0xFFFF: the highest;
    // otherwise it must lie within the dictionary's range).
    bool setPitchByFrequency(uint32_t frequency);
    // The base frequencies of the lowest and highest pitch levels.
    bool getPitchRange(uint32_t* lowest, uint32_t* highest);

  private:
    // The settings restored by reset, in the order reset applies them.
    struct CapturedSettings {
        int32_t voiceType = 0;
        int32_t speed = 0;
        int32_t speedRange = 0;
        int32_t pitch = 0;
        int32_t tone = 0;
        int32_t volume = 0;
        int32_t intonation = 0;
    };

    // Each runs under the state lock, with the handle checked.
    bool getProperty(int32_t id, int32_t* value);
    bool setProperty(int32_t id, int32_t value);
    bool getRealProperty(int32_t id, double* value);
    bool setRealProperty(int32_t id, double value);
    bool setPitchLocked(int32_t value);
    bool restoreSettingsLocked();
    bool stopLocked(Family family);
    bool tryGenerationLock();
    // Records the library's code (mapped) and returns false.
    bool failWithLibrary(int32_t code);
    bool requireHandle();
    void closeLocked();

    const WaveformLibrary* library_;
    KvxMutex stateLock_;
    SynthLibraryHandle handle_ = nullptr;
    CapturedSettings captured_;
    WAVEFORMATEX outputFormat_ = {};
    bool hasOutputFormat_ = false;
    bool locksCreated_ = false;
    Utterance utterance_ = Utterance::kNone;
    KvxMutex generationLock_;
    uint16_t currentPitchHz_ = 0;
    uint16_t pitchLevelHz_[kPitchLevels] = {};
    std::string path_;
};

}  // namespace kvx::api
