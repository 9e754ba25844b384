// The divided text of one analysis call: pieces of the input with their word and sentence
// ends, collected while units are analysed and handed out as an Lng2DivText list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/text_division.h"

namespace kvxlang {

class DividedTextCollector : public DividedTextSink {
  public:
    // Appends a copy of text[0..length) with its kind bits; an empty text adds nothing.
    // Throws std::bad_alloc when memory runs out.
    void append(const char* text, size_t length, uint32_t kind);
    bool empty() const { return pieces_.empty() && pending_.empty(); }
    size_t size() const { return pieces_.size() + (pieces_.empty() && !pending_.empty()); }
    void clear() {
        pieces_.clear();
        pending_.clear();
    }

    void piece(const char* text, size_t length, uint32_t kind) override {
        append(text, length, kind);
    }
    // Joins the last piece; before the first piece it waits and opens the first one. Text that
    // no piece follows is handed out as a piece of kind 0, so that the pieces always hold all of
    // the text analysed.
    void trailing(const char* text, size_t length) override;

    // A new list of the pieces in order, every node and text on the process heap; null when
    // there are none. False when memory runs out (nothing is handed out then).
    bool copyToList(Lng2DivText** list) const;

  private:
    struct Piece {
        std::string text;
        uint32_t kind;
    };
    std::vector<Piece> pieces_;
    std::string pending_;  // text before the first piece
};

// Frees every node of a list and its text; null is accepted. Lists of UTF-16 nodes have the
// same layout and are freed the same way.
void freeDividedTextList(Lng2DivText* list);

}  // namespace kvxlang
