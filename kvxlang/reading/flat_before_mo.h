// Words that lose their accent before the particle も in Tokyo speech: the interrogatives (ナ’ニ
// but ナニモ, ド’コ but ドコニモ, ダレニモ) and the smallest quantities in a negation ("not
// even one": ヒトツモ, ヒトリモ).
#pragma once

#include "kvxlang/analysis/word_node.h"

namespace kvxlang {

// Whether w's reading is one of the listed words (the interrogatives only as pronouns).
bool losesAccentBeforeMo(const WordNode& w);

}  // namespace kvxlang
