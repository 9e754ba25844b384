#include "kvxlang/analysis/phrase_chunk_builder.h"

#include <cstring>
#include <new>
#include <vector>

#include "kvxlang/dict/prosody_tables.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {
namespace {

constexpr uint8_t kJoinedMark = 0x08;

// The connection attribute and classes of a word as the lattice gives them, without the rule
// that lets a command connect like the unit's start.
LatticeNode connectionNode(const ConnectionTables& tables, const WordNode& w) {
    LatticeNode n;
    n.word = w.entry;
    if (w.entry != nullptr) setNodeConnectionOf(tables, w.entry->partOfSpeech, n);
    return n;
}

uint8_t byteOf(const ConnectionTables& tables, const WordNode& w, int i) {
    return connectionNode(tables, w).connection[i];
}

int32_t rawCode(const ConnectionTables& tables, const LatticeNode& p, const LatticeNode& x) {
    if (!p.hasConnection || !x.hasConnection) return 0;
    const int left = x.leftClass, right = p.rightClass;
    if (left < 1 || left > kLeftClassCount || right < 1 || right > kRightClassCount) return 0;
    const uint8_t raw =
        tables.matrix[(left - 1) / kMatrixColumns][right - 1][(left - 1) % kMatrixColumns];
    return raw == 255 ? -1 : raw;
}

bool symbolBoundary(uint8_t major, uint8_t minor) {
    return major == 20 && (minor == 1 || minor == 2 || minor == 5);
}

bool chunkBoundary(const ConnectionTables& tables, const WordNode* p, const WordNode* x) {
    if (x->partOfSpeech() == kPosSpace && x->next != nullptr) x = x->next;
    if (p->partOfSpeech() == kPosSpace && p->prev != nullptr) p = p->prev;
    if (x->marks & kJoinedMark) return true;
    const LatticeNode pn = connectionNode(tables, *p);
    const LatticeNode xn = connectionNode(tables, *x);
    const Connection c = connect(tables, pn, xn);
    const int32_t code = c.skip ? 0 : c.code;
    if (symbolBoundary(xn.connection[0], xn.connection[1])) return true;
    if (symbolBoundary(pn.connection[3], pn.connection[4])) return true;
    switch (code) {
        case 35:
        case 40:
        case 41:
        case 42:
        case 44:
        case 45:
        case 46:
        case 47:
        case 53:
        case 54:
        case 55:
            return true;
        default:
            return false;
    }
}

uint16_t typeFromByte(uint8_t b) {
    switch (b) {
        case 1:
        case 6:
        case 30:
        case 38:
            return 1;
        case 2:
        case 40:
            return 2;
        case 3:
            return 3;
        case 4:
        case 39:
            return 4;
        case 5:
            return 5;
        case 8:
        case 34:
        case 36:
            return 6;
        case 9:
            return 7;
        case 10:
            return 8;
        case 12:
        case 43:
            return 9;
        case 11:
        case 42:
            return 10;
        case 20:
            return 998;
        default:
            return 999;
    }
}

// Modifier kind of a chunk ending in a conjugated form: e is the form detail, t the kind that
// terminal and attributive forms (e 4..6) give.
uint16_t formKind(uint8_t e, uint16_t t) {
    if (e >= 1 && e <= 3) return 44;
    if (e >= 4 && e <= 6) return t;
    if (e == 7) return 46;
    if (e == 8 || e == 13) return 47;
    if (e == 9) return 48;
    if (e == 10 || e == 11) return 49;
    return 999;
}

uint16_t particleKind(uint8_t d, uint8_t e) {
    static const uint8_t kBinding[19] = {0,  11, 13, 13, 14, 14, 15, 16, 17, 18,
                                         19, 20, 20, 21, 22, 22, 23, 24, 12};
    static const uint8_t kConjunctive[21] = {0,  25, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                             35, 36, 37, 37, 38, 39, 40, 41, 42, 26};
    switch (d) {
        case 1:
            return e >= 1 && e <= 10 ? e : 999;
        case 2:
            return e >= 1 && e <= 18 ? kBinding[e] : 999;
        case 3:
            return e >= 1 && e <= 20 ? kConjunctive[e] : 999;
        case 4:
            return 43;
        default:
            return 0;
    }
}

uint16_t kind42(uint8_t d, uint8_t e, uint16_t t) {
    switch (d) {
        case 1:
            if (e == 1 || e == 2) return 44;
            if (e == 3) return t;
            if (e == 4) return 46;
            if (e == 5) return 47;
            if (e == 6) return 48;
            return 999;
        case 2:
            if (e == 1) return 44;
            if (e == 2) return t;
            if (e == 3) return 47;
            if (e == 4) return 48;
            return 999;
        case 3:
            if (e == 1) return 44;
            if (e == 2) return t;
            if (e == 3) return 46;
            if (e == 4) return 47;
            if (e == 5) return 48;
            return 999;
        case 4:
            return 46;
        case 5:
            return 44;
        case 6:
            if (e == 1) return 44;
            if (e == 2) return t;
            if (e == 3) return 46;
            if (e == 4) return 47;
            return 999;
        default:
            return 999;
    }
}

bool isStopChunk(const PhraseChunk& c) {
    const uint16_t pos = c.firstWord ? c.firstWord->partOfSpeech() : 0;
    return pos == kPosSymbolKind3 || pos == kPosComma || pos == kPosSentenceEnd;
}

struct Candidate {
    PhraseChunk* chunk;
    int16_t relation;
    int16_t strength;
};

class TargetFinder {
  public:
    TargetFinder(const ConnectionTables& tables, std::vector<PhraseChunk*>& chunks)
        : tables_(tables), chunks_(chunks) {}

    void run() {
        const size_t n = chunks_.size();
        if (n < 2) return;
        collect(n - 2);
        if (!candidates_.empty() && candidates_.front().strength != 0)
            choose(*chunks_[n - 2], candidates_.front());
        if (n == 2) return;
        collect(n - 3);
        chooseBest(n - 3);
        for (size_t i = n - 3; i-- > 0;) {
            collect(i);
            if (candidates_.empty()) continue;
            dropCrossing(i);
            chooseBest(i);
        }
    }

  private:
    void collect(size_t mi) {
        candidates_.clear();
        PhraseChunk& m = *chunks_[mi];
        if (isStopChunk(m)) return;
        for (size_t ti = mi + 1; ti < chunks_.size(); ++ti) {
            PhraseChunk& t = *chunks_[ti];
            if (isStopChunk(t)) {
                if (ti == mi + 1) continue;
                break;
            }
            candidates_.push_back(pair(m, t, ti == mi + 1));
        }
    }

    Candidate pair(const PhraseChunk& m, PhraseChunk& t, bool adjacent) const {
        Candidate c{&t, 0, 0};
        const bool typed = t.type >= 1 && t.type <= 10;
        const bool kinds = t.modifierKind >= 1 && t.modifierKind <= 56 && m.modifierKind >= 1 &&
                           m.modifierKind <= 56;
        if (!typed || !kinds) return c;
        const int v = kRelationTable[relationIndex(t.type, t.modifierKind, m.modifierKind)];
        c.relation = static_cast<int16_t>(v / 10);
        c.strength = static_cast<int16_t>(v % 10);
        if (!adjacent) return c;
        const WordRecord* first = t.firstWord->entry;
        if (first && (first->attribute5[0] & 0x40) &&
            (m.modifierKind == 20 || m.modifierKind == 55 || m.modifierKind == 56) &&
            (t.type == 6 || t.type == 7)) {
            c.relation = 7;
            c.strength = 5;
        }
        const int32_t code = rawCode(tables_, connectionNode(tables_, *m.lastWord),
                                     connectionNode(tables_, *t.firstWord));
        if (code == 53) {
            c.relation = 2;
            c.strength = 1;
        } else if (code == 54 || code == 55) {
            c.relation = 7;
            c.strength = 5;
        }
        return c;
    }

    static void choose(PhraseChunk& m, const Candidate& c) {
        m.target = c.chunk;
        m.relationType = static_cast<uint16_t>(c.relation);
        m.strength = static_cast<uint16_t>(c.strength);
    }

    void chooseBest(size_t mi) {
        const Candidate* best = nullptr;
        for (const Candidate& c : candidates_)
            if (best == nullptr || c.strength > best->strength) best = &c;
        if (best != nullptr && best->strength != 0) choose(*chunks_[mi], *best);
    }

    // A link from chunk mi must not cross a link of a chunk between it and its candidate.
    void dropCrossing(size_t mi) {
        if (candidates_.size() < 2) return;
        const size_t n = chunks_.size();
        const size_t ni = mi + 1;
        if (ni != n - 2 && ni + 1 < n && isStopChunk(*chunks_[ni + 1])) return;
        for (size_t qi = ni; qi < n - 2; ++qi) {
            const PhraseChunk* r = chunks_[qi]->target;
            if (r == nullptr || r == chunks_[qi + 1]) continue;
            for (size_t k = 0; k + 1 < candidates_.size(); ++k) {
                const size_t at = indexOf(candidates_[k].chunk);
                if (at > qi && at < indexOf(r)) candidates_[k].strength = 0;
            }
        }
    }

    size_t indexOf(const PhraseChunk* c) const {
        return c->index;  // set while the list was made
    }

    const ConnectionTables& tables_;
    std::vector<PhraseChunk*>& chunks_;
    std::vector<Candidate> candidates_;
};

}  // namespace

void classifyChunk(PhraseChunk& chunk, const ConnectionTables& tables) {
    const WordNode& f = *chunk.firstWord;
    const WordNode& l = *chunk.lastWord;
    const LatticeNode ln = connectionNode(tables, l);
    const uint8_t c = ln.connection[3], d = ln.connection[4], e = ln.connection[5];
    uint16_t type = typeFromByte(byteOf(tables, f, 0));
    if (ln.connection[0] == 7) {
        if ((c >= 1 && c <= 5) || (c >= 38 && c <= 40))
            type = 1;
        else if (c == 8 || c == 34 || c == 36)
            type = 6;
        else if (c == 9)
            type = 7;
        else if (c == 10)
            type = 8;
    }
    for (const WordNode* w = f.next; w != nullptr; w = w->next) {
        if (byteOf(tables, *w, 0) == 8) type = 6;
        if (w == &l) break;
    }
    const uint16_t t = type == 1 ? 56 : type == 6 ? 45 : 55;
    uint16_t kind = 999;
    switch (c) {
        case 1:
        case 7:
        case 30:
        case 41:
            kind = 50;
            break;
        case 2:
        case 40:
            kind = 51;
            break;
        case 3:
            kind = 52;
            break;
        case 4:
        case 39:
            kind = 53;
            break;
        case 5:
            kind = 54;
            break;
        case 8:
        case 34:
        case 36:
            kind = (d == 2 || d == 3) ? 45 : 999;
            break;
        case 10:
            if (d == 1) {
                kind = 55;
                type = 1;
            } else if (d == 2 || d == 3) {
                kind = 47;
            } else if (d == 4) {
                kind = 51;
            } else {
                kind = 0;
            }
            break;
        case 11:
            kind = formKind(e, t);
            break;
        case 15:
        case 35:
        case 37:
            kind = formKind(e, 45);
            break;
        case 16:
        case 17:
            kind = formKind(e, 55);
            break;
        case 12:
            kind = particleKind(d, e);
            break;
        case 20:
            kind = 998;
            break;
        case 38:
            kind = (d >= 1 && d <= 4) ? 50 : 999;
            break;
        case 42:
            kind = kind42(d, e, t);
            break;
        case 43:
            if (d == 1)
                kind = e == 1 ? 21 : 999;
            else if (d == 2)
                kind = e == 1 ? 36 : 999;
            else
                kind = 0;
            break;
        default:
            kind = 999;
            break;
    }
    chunk.type = type;
    chunk.modifierKind = kind;
}

void linkChunkWords(UnitContext& unit) {
    for (PhraseChunk* c = unit.firstChunk; c != nullptr; c = c->next) {
        for (WordNode* w = c->firstWord; w != nullptr; w = w->next) {
            w->chunk = c;
            if (w == c->lastWord) break;
        }
    }
}

int32_t buildPhraseChunks(UnitContext& unit, NodePool& pool) {
    return buildPhraseChunks(unit, pool, libraryConnectionTables());
}

namespace {

int32_t buildChunks(UnitContext& unit, NodePool& pool, const ConnectionTables& tables) {
    unit.firstChunk = unit.lastChunk = nullptr;
    std::vector<PhraseChunk*> chunks;
    WordNode* first = unit.firstNode;
    for (WordNode* p = unit.firstNode; p != nullptr; p = p->next) {
        WordNode* x = p->next;
        if (x != nullptr && !chunkBoundary(tables, p, x)) continue;
        PhraseChunk* c = pool.make<PhraseChunk>();
        if (c == nullptr) return LNG2RET_NOMEM;
        c->firstWord = first;
        c->lastWord = p;
        c->prev = unit.lastChunk;
        c->index = static_cast<uint16_t>(chunks.size());
        if (unit.lastChunk != nullptr) {
            unit.lastChunk->next = c;
        } else {
            unit.firstChunk = c;
        }
        unit.lastChunk = c;
        classifyChunk(*c, tables);
        chunks.push_back(c);
        first = x;
    }
    TargetFinder(tables, chunks).run();

    // A chunk that modifies Q passes through to the chunk before Q when that one clings to Q.
    for (size_t i = 0; i + 1 < chunks.size(); ++i) {
        PhraseChunk& p = *chunks[i];
        PhraseChunk* q = p.target;
        if (q == nullptr || q->prev == nullptr) continue;
        PhraseChunk* r = q->prev;
        if (r != &p && r->target == q && r->relationType == 7) p.target = r;
    }
    // A number word before a numeral chunk reads with it.
    for (size_t i = 0; i + 1 < chunks.size(); ++i) {
        PhraseChunk& p = *chunks[i];
        const PhraseChunk& n = *chunks[i + 1];
        const uint16_t last = p.lastWord->partOfSpeech();
        const uint16_t next = n.firstWord->partOfSpeech();
        if (p.target == nullptr && (last == 1 || last == 2 || (last >= 133 && last <= 136)) &&
            next >= 12 && next <= 19) {
            p.target = chunks[i + 1];
            p.relationType = 3;
            p.strength = 1;
        }
    }
    for (PhraseChunk* c : chunks) c->index = 0;  // the writer numbers the chunks it keeps
    linkChunkWords(unit);
    return static_cast<int32_t>(chunks.size() > 0x7FFF ? 0x7FFF : chunks.size());
}

}  // namespace

int32_t buildPhraseChunks(UnitContext& unit, NodePool& pool, const ConnectionTables& tables) {
    try {
        return buildChunks(unit, pool, tables);
    } catch (const std::bad_alloc&) {
        unit.firstChunk = unit.lastChunk = nullptr;
        return LNG2RET_NOMEM;
    }
}

}  // namespace kvxlang
