// What Saytext does with its command line, over any speech engine with the calls it uses.
#pragma once

#include <string>

namespace kvx::saytext {

// The speech engine as Saytext drives it (SorelloVoice's CSpeechEngine in the program).
class Speaker {
  public:
    virtual ~Speaker() = default;
    virtual void init() = 0;
    virtual void setVoiceType(int voice, int kind) = 0;
    virtual void setIntonation(int level) = 0;
    virtual void setPitch(int level) = 0;
    virtual void setSpeed(int level) = 0;
    virtual void setVolume(int level) = 0;
    // Returns at once; the speech goes on while isBusy() is true.
    virtual void start(const char* text) = 0;
    virtual bool isBusy() = 0;
};

// The program's executable name, as a running Saytext is listed among processes.
#if defined(_WIN32)
constexpr const char* kExecutableName = "Saytext.exe";
#else
constexpr const char* kExecutableName = "Saytext";
#endif

// An empty command line ends a running Saytext (never this one). Otherwise applies the voice
// options, starts the text and waits, dispatching this thread's window messages, until the
// speech is over. The exit code is always 0.
int runSaytext(const std::string& commandLine, Speaker& speaker);

}  // namespace kvx::saytext
