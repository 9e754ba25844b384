#include "kvxlang/analysis/analysis_workspace.h"

namespace kvxlang {

bool AnalysisWorkspace::attach(const uint8_t* image, size_t size) {
    auto reader = std::make_unique<SystemDictionary>();
    attachedByCaller_ = reader->attach(image, size) == SystemDictionaryStatus::kOk;
    if (!attachedByCaller_) return false;
    owned_ = std::move(reader);
    convertFixedExpressions(*owned_);
    return true;
}

SystemDictionary* AnalysisWorkspace::useReader(SystemDictionary* reader) {
    if (reader != converted_) convertFixedExpressions(*reader);
    return reader;
}

void AnalysisWorkspace::convertFixedExpressions(const SystemDictionary& reader) {
    fixed_.clear();
    for (const FixedExpressionGroup& g : reader.fixedExpressions()) {
        FixedExpression e;
        e.firstCharacter = g.firstCharacter;
        e.surface = g.surfaceCharacters.data();
        e.surfaceLength = g.surfaceCharacters.size();
        e.compound = &g.compound;
        e.words = g.words.data();
        e.wordCount = g.words.size();
        fixed_.push_back(e);
    }
    converted_ = &reader;
}

}  // namespace kvxlang
