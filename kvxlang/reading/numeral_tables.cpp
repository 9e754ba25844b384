// The fixed numeric tables of the number rules (the texts are in numeral_text_tables.cpp).
#include "kvxlang/reading/numeral_tables.h"

#include <initializer_list>

namespace kvxlang {
namespace {

bool isDigitIndex(int i) {
    return i >= 0 && i <= 9;
}

}  // namespace

// clang-format off
const int8_t kNumeralAccents[kNumeralCount] = {
    1, 2, 1, 0, 1, 1, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1};

const uint8_t kBeforeTenPairs[kNumeralCount][2] = {
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 15}, {5, 15}, {0, 0}, {0, 0}, {0, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};

const uint8_t kVariantSelect[4][6] = {
    {0, 3, 6, 7, 8, 9},
    {1, 4, 6, 0, 0, 0},
    {2, 5, 6, 0, 0, 0},
    {6, 6, 6, 0, 0, 0},
};
// clang-format on

int numeralIndexOf(uint16_t c) {
    for (int i = 0; i < kNumeralCount; ++i) {
        if (kNumeralTexts[i].kanji == c ||
            (kNumeralTexts[i].digit != 0 && kNumeralTexts[i].digit == c))
            return i;
    }
    if (c == 0x97EB) return 0;  // 零
    return -1;
}

uint8_t previousNumeralCode(int previous, int current) {
    if (isDigitIndex(previous) && (current == 2 || current == 5)) return 3;
    if ((previous == 3 || previous == 11) &&
        (current == kNumeralHundred || current == kNumeralThousand))
        return 1;
    if ((previous == 6 || previous == 8) && current == kNumeralHundred) return 2;
    return 0;
}

uint8_t nextNumeralCode(int current, int next) {
    switch (current) {
        case 1:
            return next == kNumeralThousand || next == 18 || next == 19 ? 1 : 0;
        case 2:
        case 5:
            return isDigitIndex(next) ? 2 : 0;
        case 6:
            return next == kNumeralHundred || next == 19 ? 1 : 0;
        case 8:
            return next == kNumeralHundred || next == kNumeralThousand || next == 18 || next == 19
                       ? 1
                       : 0;
        case kNumeralTen:
            return next == 18 || next == 19 ? 1 : 0;
        case kNumeralHundred:
            return next == 19 ? 1 : 0;
        default:
            return 0;
    }
}

uint8_t counterClassCode(int current, int k) {
    auto in = [k](std::initializer_list<int> l) {
        for (int v : l)
            if (v == k) return true;
        return false;
    };
    switch (current) {
        case 1:
            return in({6, 7, 9, 11}) ? 1 : 0;
        case 4:
            return in({1, 2}) ? 3 : k == 3 ? 4 : k == 4 ? 5 : 0;
        case 6:
            return in({5, 6, 8, 11}) ? 1 : 0;
        case 7:
            return in({2, 3, 4, 12, 13}) ? 3 : 0;
        case 8:
            return in({5, 6, 7}) ? 1 : 0;
        case 9:
            return in({2, 3, 4, 12, 14}) ? 3 : 0;
        case kNumeralTen:
            return k >= 5 && k <= 11 ? 1 : 0;
        case kNumeralHundred:
            return in({5, 6, 8, 11}) ? 1 : 0;
        default:
            return 0;
    }
}

uint8_t counterSoundChange(int n, int s) {
    auto in = [s](std::initializer_list<int> l) {
        for (int v : l)
            if (v == s) return true;
        return false;
    };
    switch (n) {
        case 1:
            return in({1, 2, 6, 7}) ? 2 : 0;
        case 3:
            return in({2, 3, 4, 5, 7}) ? 1 : in({1, 6}) ? 2 : 0;
        case 4:
            return in({1, 6}) ? 2 : 0;
        case 6:
        case kNumeralTen:
        case kNumeralHundred:
            return in({1, 2, 3, 6, 7}) ? 2 : 0;
        case 8:
            return in({1, 2, 3}) ? 2 : 0;
        case 11:
        case kNumeralThousand:
        case kNumeralTenThousand:
            return in({2, 3, 4, 7}) ? 1 : in({1, 6}) ? 2 : 0;
        default:
            return 0;
    }
}

namespace {

struct Row {
    uint8_t state, key, next, action;
};

// clang-format off
const Row kCharacterRows[] = {
    {1, 1, 1, 5}, {1, 2, 2, 3}, {1, 10, 1, 5}, {1, 14, 5, 3}, {1, 15, 6, 3}, {1, 18, 7, 3}, {1, 23, 9, 3},
    {2, 1, 1, 4}, {2, 2, 2, 2}, {2, 10, 4, 1}, {2, 14, 5, 1}, {2, 15, 6, 1}, {2, 19, 1, 4}, {2, 18, 7, 1}, {2, 23, 9, 1},
    {4, 1, 1, 4}, {4, 2, 3, 1}, {4, 10, 4, 1}, {4, 14, 5, 1}, {4, 15, 6, 1}, {4, 18, 7, 1}, {4, 23, 9, 1},
    {3, 1, 1, 4}, {3, 2, 3, 2}, {3, 10, 4, 1}, {3, 14, 5, 1}, {3, 15, 6, 1}, {3, 19, 1, 4}, {3, 18, 7, 1}, {3, 23, 9, 1},
    {5, 1, 1, 4}, {5, 2, 2, 1}, {5, 10, 4, 1}, {5, 14, 5, 2}, {5, 15, 6, 1}, {5, 18, 7, 1}, {5, 23, 9, 1},
    {6, 1, 1, 4}, {6, 2, 2, 1}, {6, 10, 4, 1}, {6, 14, 5, 1}, {6, 15, 6, 2}, {6, 18, 7, 1}, {6, 23, 9, 1},
    {7, 1, 1, 4}, {7, 2, 7, 2}, {7, 10, 4, 1}, {7, 14, 5, 1}, {7, 15, 6, 1}, {7, 19, 8, 1}, {7, 18, 7, 1}, {7, 23, 9, 1},
    {8, 1, 1, 4}, {8, 2, 7, 1}, {8, 10, 4, 1}, {8, 14, 5, 1}, {8, 15, 6, 1}, {8, 19, 8, 1}, {8, 18, 7, 1}, {8, 23, 9, 1},
    {9, 1, 1, 4}, {9, 2, 2, 1}, {9, 10, 4, 1}, {9, 14, 5, 1}, {9, 15, 6, 1}, {9, 19, 8, 1}, {9, 18, 7, 1}, {9, 23, 9, 1},
};

const Row kNumeralRows[] = {
    {1, 1, 1, 5}, {1, 2, 2, 3}, {1, 7, 7, 3}, {1, 8, 8, 3}, {1, 4, 4, 3}, {1, 5, 5, 3}, {1, 3, 3, 3}, {1, 6, 6, 3}, {1, 9, 9, 3}, {1, 10, 10, 3}, {1, 18, 20, 3},
    {2, 1, 1, 4}, {2, 2, 17, 2}, {2, 7, 7, 2}, {2, 8, 8, 2}, {2, 4, 4, 2}, {2, 5, 5, 2}, {2, 3, 3, 1}, {2, 6, 6, 2}, {2, 9, 9, 2}, {2, 10, 10, 2}, {2, 19, 6, 2}, {2, 18, 20, 1},
    {7, 1, 1, 4}, {7, 2, 2, 1}, {7, 7, 7, 1}, {7, 8, 8, 2}, {7, 4, 4, 2}, {7, 5, 5, 2}, {7, 3, 3, 1}, {7, 6, 6, 2}, {7, 9, 9, 2}, {7, 10, 10, 2}, {7, 18, 20, 1},
    {8, 1, 1, 4}, {8, 2, 2, 1}, {8, 7, 7, 1}, {8, 8, 8, 1}, {8, 4, 4, 2}, {8, 5, 5, 2}, {8, 3, 3, 1}, {8, 6, 6, 2}, {8, 9, 9, 2}, {8, 10, 10, 2}, {8, 18, 20, 1},
    {4, 1, 1, 4}, {4, 2, 2, 1}, {4, 7, 7, 1}, {4, 8, 8, 1}, {4, 4, 4, 1}, {4, 5, 5, 2}, {4, 3, 3, 1}, {4, 6, 6, 1}, {4, 9, 9, 1}, {4, 10, 10, 1}, {4, 18, 20, 1},
    {5, 1, 1, 4}, {5, 2, 2, 1}, {5, 7, 7, 1}, {5, 8, 8, 1}, {5, 4, 4, 1}, {5, 5, 5, 2}, {5, 3, 3, 1}, {5, 6, 6, 1}, {5, 9, 9, 1}, {5, 10, 10, 1}, {5, 18, 20, 1},
    {3, 1, 1, 4}, {3, 2, 2, 1}, {3, 7, 7, 1}, {3, 8, 8, 1}, {3, 4, 4, 1}, {3, 5, 5, 1}, {3, 3, 3, 1}, {3, 6, 6, 1}, {3, 9, 9, 1}, {3, 10, 10, 1}, {3, 18, 20, 1},
    {6, 1, 1, 4}, {6, 2, 2, 1}, {6, 7, 7, 1}, {6, 8, 8, 1}, {6, 4, 4, 1}, {6, 5, 5, 1}, {6, 3, 3, 1}, {6, 6, 6, 1}, {6, 9, 9, 1}, {6, 10, 10, 1}, {6, 18, 20, 1},
    {9, 1, 1, 4}, {9, 2, 2, 1}, {9, 7, 7, 1}, {9, 8, 8, 1}, {9, 4, 4, 2}, {9, 5, 5, 2}, {9, 3, 3, 1}, {9, 6, 6, 1}, {9, 9, 9, 2}, {9, 10, 10, 1}, {9, 18, 20, 1},
    {10, 1, 1, 4}, {10, 2, 16, 1}, {10, 7, 7, 1}, {10, 8, 8, 1}, {10, 4, 4, 1}, {10, 5, 5, 1}, {10, 3, 3, 1}, {10, 6, 6, 1}, {10, 9, 9, 1}, {10, 10, 10, 1}, {10, 18, 20, 1},
    {16, 1, 1, 4}, {16, 2, 17, 2}, {16, 7, 7, 2}, {16, 8, 8, 2}, {16, 4, 4, 2}, {16, 5, 5, 2}, {16, 3, 3, 1}, {16, 6, 6, 2}, {16, 9, 9, 2}, {16, 10, 10, 2}, {16, 19, 6, 2}, {16, 18, 20, 1},
    {17, 1, 1, 4}, {17, 2, 16, 1}, {17, 7, 7, 1}, {17, 8, 8, 1}, {17, 4, 4, 2}, {17, 5, 5, 2}, {17, 3, 3, 1}, {17, 6, 6, 2}, {17, 9, 9, 2}, {17, 10, 10, 2}, {17, 19, 6, 2}, {17, 18, 20, 1},
    {20, 1, 1, 4}, {20, 2, 21, 2}, {20, 7, 7, 1}, {20, 8, 8, 1}, {20, 4, 4, 1}, {20, 5, 5, 1}, {20, 3, 3, 1}, {20, 6, 6, 1}, {20, 9, 9, 1}, {20, 10, 10, 1}, {20, 19, 22, 1}, {20, 18, 20, 1},
    {21, 1, 1, 4}, {21, 2, 20, 1}, {21, 7, 7, 1}, {21, 8, 8, 1}, {21, 4, 4, 1}, {21, 5, 5, 1}, {21, 3, 3, 1}, {21, 6, 6, 1}, {21, 9, 9, 1}, {21, 10, 10, 1}, {21, 19, 22, 1}, {21, 18, 20, 1},
    {22, 1, 1, 4}, {22, 2, 20, 1}, {22, 7, 7, 1}, {22, 8, 8, 1}, {22, 4, 4, 1}, {22, 5, 5, 1}, {22, 3, 3, 1}, {22, 6, 6, 1}, {22, 9, 9, 1}, {22, 10, 10, 1}, {22, 19, 22, 1}, {22, 18, 20, 1},
};

// T[large 0..5][numeral row 0..13][small 0..3]
const int8_t kPlaceAccents[6][14][4] = {
    {{0, -1, 2, 1}, {1, 1, 1, 1}, {2, 1, 2, 3}, {1, 1, 3, 2}, {0, 1, 1, 3}, {1, 1, 1, 3}, {1, -2, 3, 2}, {2, -3, 4, 3}, {1, 2, 2, 3}, {2, -3, 4, 3}, {1, 1, 1, 3}, {1, 1, 1, 3}, {1, 1, 1, 3}, {1, 1, 1, 3}},
    {{1, 3, 3, 3}, {3, 5, 5, 5}, {3, 5, 5, 5}, {2, 4, 4, 4}, {3, 5, 5, 5}, {3, 5, 5, 5}, {2, 4, 4, 4}, {3, 5, 5, 5}, {3, 5, 5, 5}, {3, 5, 5, 5}, {3, 5, 5, 5}, {3, 5, 5, 5}, {3, 5, 5, 5}, {3, 5, 5, 5}},
    {{1, 1, 2, 1}, {2, 3, 4, 3}, {2, 3, 4, 3}, {1, 2, 3, 2}, {1, 3, 4, 3}, {1, 3, 4, 3}, {1, 2, 3, 2}, {2, 3, 4, 3}, {2, 3, 4, 3}, {2, 3, 4, 3}, {1, 3, 4, 3}, {1, 3, 4, 3}, {1, 3, 4, 3}, {1, 3, 4, 3}},
    {{1, 1, 2, 1}, {2, 3, 4, 0}, {1, 3, 4, 0}, {1, 2, 2, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}, {1, 2, 3, 0}, {2, 3, 4, 0}, {2, 3, 4, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}},
    {{1, 1, 1, 1}, {2, 3, 3, 0}, {1, 3, 3, 0}, {1, 2, 2, 0}, {1, 3, 3, 0}, {1, 3, 3, 0}, {1, 2, 2, 0}, {2, 3, 3, 0}, {2, 3, 3, 0}, {1, 3, 3, 0}, {1, 3, 3, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}},
    {{1, 1, 2, 1}, {2, 3, 4, 0}, {2, 3, 4, 0}, {1, 2, 3, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}, {1, 2, 3, 0}, {2, 3, 4, 0}, {2, 3, 4, 0}, {2, 3, 4, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}, {1, 3, 4, 0}},
};

// CT[row][column]: rows 〇..九, then 十 and 百 share the last row.
const int8_t kCounterTypes[11][14] = {
    {0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 2, 3, 1, 3, 2, 3, 0, 3, 2, 3},
    {0, 0, 0, 0, 2, 3, 0, 0, 2, 3, 0, 3, 2, 3},
    {0, 0, 1, 1, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 0, 0, 0, 3, 2, 3, 0, 0},
    {0, 1, 1, 1, 2, 3, 0, 0, 2, 3, 2, 0, 2, 0},
    {0, 0, 0, 0, 2, 3, 0, 3, 2, 0, 0, 3, 2, 3},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3},
    {0, 0, 0, 0, 2, 3, 0, 3, 0, 0, 0, 3, 2, 3},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
    {0, 0, 0, 0, -2, -3, -1, -3, 0, 0, 0, -3, 2, -3},
};
// clang-format on

bool step(const Row* rows, size_t count, uint8_t state, uint8_t key, RunStep* out) {
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].state == state && rows[i].key == key) {
            out->next = rows[i].next;
            out->action = rows[i].action;
            return true;
        }
    }
    return false;
}

}  // namespace

bool characterRunStep(uint8_t state, uint8_t key, RunStep* out) {
    return step(kCharacterRows, sizeof kCharacterRows / sizeof kCharacterRows[0], state, key, out);
}

bool numeralRunStep(uint8_t state, uint8_t key, RunStep* out) {
    return step(kNumeralRows, sizeof kNumeralRows / sizeof kNumeralRows[0], state, key, out);
}

int8_t placeAccent(int large, int row, int small) {
    if (large < 0 || large > 5 || row < 0 || row > 13 || small < 0 || small > 3) return 0;
    return kPlaceAccents[large][row][small];
}

int8_t counterTypeCode(int numeral, int column) {
    if (column < 0 || column > 13) return 0;
    if (numeral >= 0 && numeral <= 9) return kCounterTypes[numeral][column];
    if (numeral == kNumeralTen || numeral == kNumeralHundred) return kCounterTypes[10][column];
    return 0;
}

}  // namespace kvxlang
