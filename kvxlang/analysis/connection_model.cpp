/*
 * Scores how a lattice node P joins the node X that follows it. setNodeConnection gives each node
 * its connection bytes and its left and right classes, taken from the part-of-speech table or, for
 * a code above kMaxPartOfSpeech, from the word's compound pattern. connect then reads a raw code
 * from the matrix at X's left class and P's right class, passes it through the positive-only rules
 * and then the always-applied rules, and maps the result to a cost. The rules read fields that
 * cacheWordFields copies onto the node, so a node must go through setNodeConnection before
 * connect. A node without hasConnection scores kNoConnectionCost.
 */
#include "kvxlang/analysis/connection_model.h"

#include <cstring>

namespace kvxlang {
namespace {

bool inRange(uint16_t v, uint16_t lo, uint16_t hi) {
    return v >= lo && v <= hi;
}

uint16_t posOf(const LatticeNode& n) {
    return n.partOfSpeech;
}
uint8_t attr(const LatticeNode& n, int i) {
    return n.attribute[i];
}
uint8_t kindOf(const LatticeNode& n) {
    return n.recordKind;
}

// Rules that apply only to a code above 0; each ends the adjustment when it applies.
int32_t adjustPositive(int32_t code, const LatticeNode& p, const LatticeNode& x) {
    // Order matters here. Code 70 becomes 35 when X's attribute 0 has 0x40; otherwise it goes on
    // as 40, so every later rule treats it as 40. Code 50 can become 51 only after the band test
    // below has let it through.
    const uint16_t pp = posOf(p), xp = posOf(x);
    // In the part-of-speech bands 536..547 followed by 548..631, or 632..643 followed by 644..727,
    // a 50 connects only when P and X share bit 0x10 or bit 0x20 of attribute 0.
    if (code == 50 && ((inRange(pp, 536, 547) && inRange(xp, 548, 631)) ||
                       (inRange(pp, 632, 643) && inRange(xp, 644, 727)))) {
        const bool same = ((attr(p, 0) & 0x10) && (attr(x, 0) & 0x10)) ||
                          ((attr(p, 0) & 0x20) && (attr(x, 0) & 0x20));
        if (!same) return 0;
    }
    if (code == 70) {
        if (attr(x, 0) & 0x40) return 35;
        code = 40;
    } else if (code == 50 && (attr(x, 0) & 0x01)) {
        return 51;
    }
    if (pp == 98 && (xp == 467 || xp == 472) && !(attr(p, 0) & 0x08)) return 0;
    if (p.connection[3] == 1 && x.connection[0] == 1) {
        const bool keeps = code == 13 || code == 45;
        // The tens digit picks the replacement: 45, or a 70 turned into 40, gives 41, and 13 gives
        // 62. Codes 13 and 45 never become 44 below.
        const int32_t tensFour = (code / 10) % 10 == 4 ? 41 : 62;
        if ((attr(x, 1) & (0x01 | 0x04)) && xp != 3 && !keeps) return 44;
        if (attr(x, 1) & 0x08) return tensFour;
        if ((attr(p, 1) & (0x01 | 0x02)) && pp != 3 && !keeps) return 44;
        if (attr(p, 1) & 0x10) return tensFour;
    }
    return code;
}

// Runs on every code, including -1 and 0, so a matching rule can connect a pair that the matrix
// leaves unconnected. The first rule that matches decides.
int32_t adjustAlways(int32_t code, const LatticeNode& p, const LatticeNode& x) {
    const uint16_t pp = posOf(p), xp = posOf(x);
    const uint8_t x0 = x.connection[0];
    if ((attr(x, 0) & 0x40) && pp == 506) return 35;
    if (pp == 2 && (attr(x, 0) & 0x04)) return 55;
    if ((x0 == 2 || x0 == 8 || x0 == 9 || x0 == 10) && (attr(p, 1) & 0x20)) return 40;
    if (x0 == 1 && (attr(p, 1) & 0x40)) return 10;
    if (kindOf(p) == kRecordSingleCharacter && pp == 1 && xp == 131) return 60;
    return code;
}

// When this is true, connect uses -5000 whatever the code, even a code that would otherwise cost
// kNoConnectionCost.
bool specialPairCost(const LatticeNode& p, const LatticeNode& x) {
    const uint16_t pp = posOf(p);
    const uint8_t x2 = attr(x, 2), x3 = attr(x, 3), p3 = attr(p, 3);
    return (pp == 2 && (x2 & 0x10)) || (pp == 5 && (x2 & 0x20)) || (pp == 9 && (x2 & 0x40)) ||
           (pp == 10 && (x2 & 0x80)) || ((p3 & 0x01) && (x3 & 0x02)) ||
           ((p3 & 0x04) && (x3 & 0x01)) || ((p3 & 0x08) && (x3 & 0x10));
}

}  // namespace

void cacheWordFields(LatticeNode& node) {
    if (node.word == nullptr) return;
    node.partOfSpeech = node.word->partOfSpeech;
    node.recordKind = node.word->recordKind;
    std::memcpy(node.attribute, node.word->attribute5, sizeof(node.attribute));
}

// The word fields are cached first, so they are set even when no connection is found.
bool setNodeConnectionOf(const ConnectionTables& tables, uint16_t partOfSpeech, LatticeNode& node) {
    cacheWordFields(node);
    if (partOfSpeech >= 1 && partOfSpeech <= kMaxPartOfSpeech) {
        const PartOfSpeechEntry& e = tables.partsOfSpeech[partOfSpeech];
        std::memcpy(node.connection, e.connection, sizeof(node.connection));
        node.leftClass = e.leftClass;
        node.rightClass = e.rightClass;
        node.hasConnection = true;
        return true;
    }
    if (partOfSpeech > kMaxPartOfSpeech && node.word != nullptr &&
        (node.word->presence & kHasCompoundPattern)) {
        const CompoundPattern& c = node.word->compound;
        // The node's bytes are cleared first because the pattern may hold fewer connection bytes
        // than the node.
        std::memset(node.connection, 0, sizeof(node.connection));
        std::memcpy(node.connection, c.connection, sizeof(c.connection));
        node.leftClass = c.leftClass;
        node.rightClass = c.rightClass;
        node.hasConnection = true;
        return true;
    }
    return false;
}

bool setNodeConnection(const ConnectionTables& tables, LatticeNode& node) {
    if (node.word == nullptr) return false;
    if (node.word->recordKind == kRecordCommand) {
        return setNodeConnectionOf(tables, kPosComma, node);
    }
    return setNodeConnectionOf(tables, node.word->partOfSpeech, node);
}

// -1 and 0 mean no connection. 50 and 55 cost nothing, the best a pair can get, because the
// lattice keeps the highest score. Any code not listed costs -12000.
int32_t connectionCost(int32_t code) {
    switch (code) {
        case -1:
        case 0:
            return kNoConnectionCost;
        case 12:
        case 46:
            return -12100;
        case 13:
        case 45:
            return -17200;
        case 17:
        case 47:
            return -27200;
        case 20:
        case 44:
        case 53:
        case 54:
            return -12200;
        case 30:
            return -1000;
        case 32:
            return -2000;
        case 35:
            return -990;
        case 40:
            return -10000;
        case 41:
        case 62:
            return -11800;
        case 50:
        case 55:
            return 0;
        case 51:
            return -200;
        case 60:
            return -11500;
        case 61:
            return -11550;
        default:
            return -12000;
    }
}

Connection connect(const ConnectionTables& tables, const LatticeNode& p, const LatticeNode& x) {
    Connection c;
    if (!p.hasConnection || !x.hasConnection) {
        c.code = 0;
        c.cost = kNoConnectionCost;
        return c;
    }
    // Left class L lies in plane (L-1)/kMatrixColumns, column (L-1)%kMatrixColumns, under row R-1
    // of P's right class R. For example, left 1 with right 1 reads matrix[0][0][0].
    const int left = x.leftClass, right = p.rightClass;
    if (left < 1 || left > kLeftClassCount || right < 1 || right > kRightClassCount) {
        // The code and cost stay 0 here; the caller drops the pair.
        c.skip = true;
        return c;
    }
    const uint8_t raw =
        tables.matrix[(left - 1) / kMatrixColumns][right - 1][(left - 1) % kMatrixColumns];
    // A stored 255 becomes -1, which costs the same as 0 but bypasses the positive-only rules.
    int32_t code = raw == 255 ? -1 : raw;
    if (code > 0) code = adjustPositive(code, p, x);
    code = adjustAlways(code, p, x);
    c.code = code;
    c.cost = specialPairCost(p, x) ? -5000 : connectionCost(code);
    return c;
}

}  // namespace kvxlang
