// The fallback renderer: espeak-ng's Japanese voice speaking the script's phonemes directly
// (its kana reading has faults that phoneme input avoids) at a flat pitch, with the phoneme
// timing taken from its phoneme events. Robotic, but intelligible and free of Open JTalk.
#pragma once

#include <string>

#include "tools/kvxvoice/recording.h"
#include "tools/kvxvoice/recording_script.h"

namespace kvx::tools::voice {

class EspeakRenderer {
  public:
    EspeakRenderer() = default;
    ~EspeakRenderer();
    EspeakRenderer(const EspeakRenderer&) = delete;
    EspeakRenderer& operator=(const EspeakRenderer&) = delete;

    bool open(uint32_t sampleRate, std::string* error);
    // Speaks the line's expected phonemes; fails when espeak-ng's phonemes do not line up
    // with them.
    bool render(const ScriptLine& line, Recording* recording, std::string* error);

  private:
    bool open_ = false;
    uint32_t sampleRate_ = 16000;
    int nativeRate_ = 0;
};

}  // namespace kvx::tools::voice
