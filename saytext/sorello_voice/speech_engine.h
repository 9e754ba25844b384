// SorelloVoice: the speech library Saytext speaks through, a thin layer over kvxapi.
//
// The voice data and the system dictionary are named by the environment variables
// SORELLO_VOICE and SORELLO_DICTIONARY. Start converts the text, returns at once and speaks
// it on a thread of its own; IsBusy tells whether speech is still going on. Where the sound
// goes is told in audio_output.h.
#pragma once

#include <memory>

class CSpeechEngine {
  public:
    CSpeechEngine();
    ~CSpeechEngine();
    CSpeechEngine(const CSpeechEngine&) = delete;
    CSpeechEngine& operator=(const CSpeechEngine&) = delete;

    // Opens the engine; 1 on success, 0 when the voice or dictionary cannot be opened (then
    // nothing is spoken).
    int Init(int flags);
    // Voices 1 ... 7; odd numbers take the female voice, even ones the male voice.
    int SetVoiceType(int voice, int kind);
    int SetIntonation(int level);  // 0 ... 3
    int SetPitch(int level);       // 1 ... 5
    int SetSpeed(int level);       // 0 ... 9
    int SetVolume(int level);      // 0 ... 9
    // Stops any speech in progress and starts speaking the Shift_JIS text; 1 when started.
    int Start(const char* text);
    // 1 while speech is in progress, else 0.
    int IsBusy();
    // Ends the speech in progress and waits for it.
    int Stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
