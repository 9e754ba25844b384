// Saytext: speaks the text of its command line and exits when the speech is over.
//
//   Saytext /text=TEXT | /textfile=PATH [/voice=1-7] [/accent=0-3] [/pitch=1-5] [/speed=0-9]
//           [/volume=0-9]
//   Saytext              ends a Saytext that is speaking
#include <string>
#include <vector>

#include "platform/command_tail.h"
#include "platform/win32.h"
#include "saytext/saytext_run.h"
#include "saytext/sorello_voice/speech_engine.h"

namespace {

class SorelloSpeaker : public kvx::saytext::Speaker {
  public:
    void init() override { engine_.Init(0); }
    void setVoiceType(int voice, int kind) override { engine_.SetVoiceType(voice, kind); }
    void setIntonation(int level) override { engine_.SetIntonation(level); }
    void setPitch(int level) override { engine_.SetPitch(level); }
    void setSpeed(int level) override { engine_.SetSpeed(level); }
    void setVolume(int level) override { engine_.SetVolume(level); }
    void start(const char* text) override { engine_.Start(text); }
    bool isBusy() override { return engine_.IsBusy() == 1; }

  private:
    CSpeechEngine engine_;
};

// A Windows program gets its command line in the ANSI code page (932); the shell's UTF-8 is
// turned into that form, and a line that is not UTF-8 is taken as it is.
std::string toAnsiCodePage([[maybe_unused]] const std::string& line) {
#if defined(_WIN32)
    return line;
#else
    if (line.empty()) return line;
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(),
                                   static_cast<int>(line.size()), nullptr, 0);
    if (wide <= 0) return line;
    std::vector<WCHAR> w(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(), static_cast<int>(line.size()),
                        w.data(), wide);
    int bytes = WideCharToMultiByte(932, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return line;
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(932, 0, w.data(), wide, &out[0], bytes, nullptr, nullptr);
    return out;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::string line = toAnsiCodePage(kvx::platform::commandTail(argc, argv));
    SorelloSpeaker speaker;
    return kvx::saytext::runSaytext(line, speaker);
}
