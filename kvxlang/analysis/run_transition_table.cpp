// The run state machine: for the current state and the class of the next character, the next
// state and whether the character extends the open run ("+") or starts a new run.
#include "kvxlang/analysis/character_runs.h"

namespace kvxlang {
namespace {

// Columns: classes 1..10, 15..19. Rows: states 1..10, 15..20. A value n starts a new run in
// state n; n + 100 extends the open run and moves to state n.
constexpr uint8_t X = 100;
constexpr uint8_t kTable[16][15] = {
    /* 1 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 19, 1, 1},
    /* 2 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 19, 1, 1},
    /* 3 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 19, 1, 1},
    /* 4 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 19, 1, 1},
    /* 5 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 19, 1, 1},
    /* 6 */ {1, 2, 3, 4, 5, X + 6, 7, 8, 9, 10, 15, 16, 19, 1, 1},
    /* 7 */ {1, 2, 3, 4, 5, 6, X + 7, 8, 9, 10, 15, 16, 19, 1, 1},
    /* 8 */ {1, 2, 3, 4, 5, 6, 7, X + 8, 9, 10, 15, 16, 19, 1, 1},
    /* 9 */ {1, 2, 3, 4, 5, 6, 7, 8, X + 9, 10, 15, 16, 19, 1, 1},
    /* 10 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, X + 10, 15, 16, 19, 1, 1},
    /* 15 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, X + 15, 16, 19, 1, 1},
    /* 16 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, X + 16, 1, 18, 1},
    /* 17 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, X + 17, 1, 18, 1},
    /* 18 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 17, 1, X + 18, 1},
    /* 19 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, X + 19, 1, 18, 20},
    /* 20 */ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 19, 1, 18, X + 20},
};

// Row of each state and column of each class; -1 where the table has none.
constexpr int8_t kRowOf[21] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8, 9,
                               -1, -1, -1, -1, 10, 11, 12, 13, 14, 15};
constexpr int8_t kColumnOf[20] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8,
                                  9,  -1, -1, -1, -1, 10, 11, 12, 13, 14};

}  // namespace

bool runTransition(uint8_t state, uint8_t cls, RunTransition* out) {
    const int row = state < 21 ? kRowOf[state] : -1;
    const int column = cls < 20 ? kColumnOf[cls] : -1;
    if (row < 0 || column < 0) return false;
    const uint8_t v = kTable[row][column];
    out->extend = v > X;
    out->next = static_cast<uint8_t>(v > X ? v - X : v);
    return true;
}

}  // namespace kvxlang
