#include "saytext/saytext_run.h"

#include "haltproc/halt_process.h"
#include "platform/win32.h"
#include "saytext/command_options.h"

namespace kvx::saytext {

int runSaytext(const std::string& commandLine, Speaker& speaker) {
    if (commandLine.empty()) {
        kvx::haltproc::haltProcessByName(kExecutableName);
        return 0;
    }
    speaker.init();
    const VoiceSettings settings = readVoiceSettings(commandLine);
    if (settings.voice) speaker.setVoiceType(*settings.voice, 2);
    if (settings.intonation) speaker.setIntonation(*settings.intonation);
    if (settings.pitch) speaker.setPitch(*settings.pitch);
    if (settings.speed) speaker.setSpeed(*settings.speed);
    if (settings.volume) speaker.setVolume(*settings.volume);

    if (std::optional<std::string> text = readText(commandLine)) {
        speaker.start(text->c_str());
        text.reset();
        while (speaker.isBusy()) {
            MSG message;
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            Sleep(10);
        }
    }
    return 0;
}

}  // namespace kvx::saytext
