// Renders sentences with Open JTalk's text analysis and the HTS engine: open_jtalk gives the
// full-context labels, the HTS engine (linked here for direct control) speaks them at a
// steady F0, so the recordings carry clean pitch marks and their exact F0 and timing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/kvxvoice/recording.h"

namespace kvx::tools::voice {

struct HtsOptions {
    std::string openJtalk = "open_jtalk";
    std::string dictionary = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
    std::string htsVoice;  // .htsvoice file
    std::string workDirectory;
    double steadyHz = 0;  // F0 of every voiced frame; 0 keeps the voice's own intonation
    uint32_t sampleRate = 16000;
};

class HtsRenderer {
  public:
    HtsRenderer();
    ~HtsRenderer();
    HtsRenderer(const HtsRenderer&) = delete;
    HtsRenderer& operator=(const HtsRenderer&) = delete;

    // Checks that open_jtalk, its dictionary and the voice are there and loads the voice.
    bool open(const HtsOptions& options, std::string* error);
    // Renders one sentence into a recording (samples at the options' rate, the phoneme
    // timing of the HTS engine, its F0 track).
    bool render(const std::string& id, const std::string& text, Recording* recording,
                std::string* error);
    void setSteadyHz(double hz) { options_.steadyHz = hz; }
    // The labels Open JTalk makes of a sentence (written to labelsOut) without speaking it.
    bool labels(const std::string& text, std::string* labelsOut, std::string* error);

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    HtsOptions options_;
};

// The mean F0 of the voice's own intonation over some sentences, in Hz.
bool naturalMeanF0(HtsRenderer* renderer, double* hz, std::string* error);

// The phoneme of a full-context label "p1^p2-p3+p4=p5/A:...": p3.
std::string centralPhoneme(const std::string& label);

// Whether a program can be found on the PATH (or at the path given).
bool findProgram(const std::string& name);

// A path or argument quoted for the shell.
std::string shellQuote(const std::string& text);

}  // namespace kvx::tools::voice
