// Two-byte attributes 1..28: the accent nibbles A1 A2 (byte 0) and F0 V0 (byte 1).
// First content: zero.
// Regenerated from the dictionary data; keep one row per line.
#include "kvxlang/dict/linguistic_tables.h"

namespace kvxlang {

const uint8_t kTwoByteAttributes[kTwoByteAttributeCount + 1][2] = {
    /*  0 */ {0, 0},
    /*  1 */ {0, 0},
    /*  2 */ {0, 0},
    /*  3 */ {0, 0},
    /*  4 */ {0, 0},
    /*  5 */ {0, 0},
    /*  6 */ {0, 0},
    /*  7 */ {0, 0},
    /*  8 */ {0, 0},
    /*  9 */ {0, 0},
    /* 10 */ {0, 0},
    /* 11 */ {0, 0},
    /* 12 */ {0, 0},
    /* 13 */ {0, 0},
    /* 14 */ {0, 0},
    /* 15 */ {0, 0},
    /* 16 */ {0, 0},
    /* 17 */ {0, 0},
    /* 18 */ {0, 0},
    /* 19 */ {0, 0},
    /* 20 */ {0, 0},
    /* 21 */ {0, 0},
    /* 22 */ {0, 0},
    /* 23 */ {0, 0},
    /* 24 */ {0, 0},
    /* 25 */ {0, 0},
    /* 26 */ {0, 0},
    /* 27 */ {0, 0},
    /* 28 */ {0, 0},
};

}  // namespace kvxlang
