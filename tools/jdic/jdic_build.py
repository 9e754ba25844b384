#!/usr/bin/env python3
"""Builds the engine's linguistic data from Open JTalk's NAIST-JDIC.

  jdic_build.py tables DUMP MATRIX      regenerates the committed assignment (data/generated/)
                                        and the library's tables (kvxlang/dict/tables/)
  jdic_build.py source DUMP MATRIX OUT  writes the kvxdic source of the system dictionary,
                                        OUT.report (words that cannot be represented)
                                        and OUT.model.json (the word model that
                                        reading_sim.py reads)

DUMP is the output of kvxjdicdump; MATRIX is MeCab's matrix.bin of the same dictionary.
Everything is deterministic: the same inputs give byte-identical outputs.
"""
import json
import os
import statistics
import sys
import zlib
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jdic_model as jm  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "data")
GENERATED = os.path.join(DATA, "generated")
TABLES = os.path.join(ROOT, "kvxlang", "dict", "tables")

# Codes for grouped function words. Particles: 250..313 except the prosodic gaps 289/292;
# some lexemes are pinned because rules of the engine test their codes.
PARTICLE_PINNED = [("が", "格助詞", 250), ("の", "格助詞", 251), ("の", "連体化", 251),
                   ("を", "格助詞", 252), ("に", "格助詞", 253), ("へ", "格助詞", 254),
                   ("と", "格助詞", 255), ("から", "格助詞", 256), ("より", "格助詞", 257),
                   ("で", "格助詞", 258), ("は", "係助詞", 279), ("も", "係助詞", 298)]
PARTICLE_FREE = [c for c in range(250, 314) if c not in (289, 292) and
                 c not in {p[2] for p in PARTICLE_PINNED}]
# Auxiliaries: ない takes 147..153 (the forms that follow a 未然 stem), the other
# 未然-attaching auxiliaries 161..178; codes with accent rules of their own are kept free.
AUX_NAI = {"仮定縮約２": 153, "仮定縮約１": 153, "未然ウ接続": 147, "連用タ接続": 148,
           "連用テ接続": 149, "基本形": 150, "体言接続": 151, "仮定形": 152}
AUX_MIZEN_BASES = ("ぬ", "ん", "う", "よう", "まい", "ひん", "へん", "やん")
AUX_MIZEN_FREE = list(range(161, 179))
AUX_SPECIAL = {179, 180, 201, 205, 212, 214, 233, 234, 237}
AUX_FREE = [c for c in list(range(140, 249)) + list(range(379, 400))
            if c not in AUX_SPECIAL and not 147 <= c <= 153 and not 161 <= c <= 178]

# Fixed classes (codes whose classes the format documents).
FIXED_LEFT = {1: 1, 2: 1, 12: 12, 99: 33, 126: 38, 127: 39, 529: 137, 530: 136, 531: 137,
              532: 138, 534: 140, 535: 136}
FIXED_RIGHT = {1: 1, 2: 2, 12: 12, 99: 40, 126: 44, 127: 45, 529: 297, 530: 296, 531: 297,
               532: 298, 534: 300, 535: 296}

# Cost ladders of the connection codes the matrix may hold: (magnitude, code) inside a chunk
# and at a chunk boundary. The boundary codes 35 and 41 arise from the adjustments and as the
# twins of 30/32 and 60..62 where a chunk must end (BOUNDARY_TWIN).
WITHIN = [(1000, 30), (2000, 32), (11500, 60), (11550, 61), (11800, 62), (12000, 10),
          (12100, 12), (12200, 20), (17200, 13), (27200, 17)]
BOUNDARY = [(10000, 40), (12000, 42), (12100, 46), (12200, 44), (17200, 45), (27200, 47)]
SLOPE, OFFSET = 1.0, 2000  # target magnitude = 12000 + SLOPE * (cost + word cost - OFFSET)

STEM_FAMILY_OF_ENDING = {}  # filled from the pieces


def attached(code):
    return (30 <= code <= 72 or 101 <= code <= 115 or 118 <= code <= 125 or
            140 <= code <= 248 or 250 <= code <= 313 or 379 <= code <= 472 or
            480 <= code <= 485 or 490 <= code <= 528 or 548 <= code <= 631 or
            644 <= code <= 740 or 753 <= code <= 797)


def load(dump, matrix):
    rules = jm.Rules(DATA)
    entries = jm.read_dump(dump)
    lsize, rsize, costs = jm.read_matrix(matrix)
    problems = []
    pieces = []
    bases = jm.base_accents(entries)
    for e in entries:
        pieces.extend(jm.split_entry(rules, e, problems, bases))
    return entries, (lsize, rsize, costs), pieces, problems


# ---------------------------------------------------------------- function-word grouping

def cluster(items, vectors, budget):
    """Greedy average-linkage merging of items (with integer vectors) until at most budget
    groups remain. Deterministic: ties go to the lower indices."""
    groups = [[i] for i in range(len(items))]
    sums = [list(vectors[i]) for i in range(len(items))]

    def dist(a, b):
        na, nb = len(groups[a]), len(groups[b])
        return sum(abs(x * nb - y * na) for x, y in zip(sums[a], sums[b])) // (na * nb)

    alive = list(range(len(items)))
    d = {}
    for i in alive:
        for j in alive:
            if i < j:
                d[(i, j)] = dist(i, j)
    while len(alive) > budget:
        (a, b) = min(d, key=lambda k: (d[k], k))
        groups[a].extend(groups[b])
        sums[a] = [x + y for x, y in zip(sums[a], sums[b])]
        alive.remove(b)
        d = {k: v for k, v in d.items() if b not in k and a not in k}
        for j in alive:
            if j != a:
                d[(min(a, j), max(a, j))] = dist(min(a, j), max(a, j))
    return [sorted(items[i] for i in groups[g]) for g in alive]


def context_vector(ctx, mat):
    """Connection behaviour of a MeCab context: costs as preceding word (its right id) and as
    following word (its left id), sampled over every eighth context."""
    lsize, rsize, costs = mat
    lid, rid = ctx
    v = [costs[rid + lsize * l] for l in range(0, rsize, 8)]
    v += [costs[r + lsize * lid] for r in range(0, lsize, 8)]
    return v


def group_function_words(entries, pieces, mat):
    """One code per group of MeCab contexts of particles and of auxiliaries."""
    by_ctx = defaultdict(list)
    for e in entries:
        if e.feats[0] in ("助詞", "助動詞"):
            by_ctx[(e.feats[0], e.lid, e.rid)].append(e)
    assign = {}
    # particles
    pinned_ctx = {}
    for e in entries:
        if e.feats[0] == "助詞":
            for surf, pos2, code in PARTICLE_PINNED:
                if e.surface == surf and e.feats[1] == pos2:
                    pinned_ctx[("助詞", e.lid, e.rid)] = code
    for k, c in pinned_ctx.items():
        assign[k] = c
    rest = sorted(k for k in by_ctx if k[0] == "助詞" and k not in pinned_ctx)
    groups = cluster(rest, [context_vector(k[1:], mat) for k in rest], len(PARTICLE_FREE))
    groups.sort()
    for g, code in zip(groups, PARTICLE_FREE):
        for k in g:
            assign[k] = code
    # auxiliaries
    nai, mizen, other = [], [], []
    for k in sorted(by_ctx):
        if k[0] != "助動詞":
            continue
        e = by_ctx[k][0]
        if e.feats[6] == "ない" and e.feats[5] in AUX_NAI:
            assign[k] = AUX_NAI[e.feats[5]]
        elif e.feats[6] in AUX_MIZEN_BASES:
            mizen.append(k)
        else:
            other.append(k)
    for ks, free in ((mizen, AUX_MIZEN_FREE), (other, AUX_FREE)):
        groups = cluster(ks, [context_vector(k[1:], mat) for k in ks], len(free))
        groups.sort()
        for g, code in zip(groups, free):
            for k in g:
                assign[k] = code
    return assign


def write_assignment(assign, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as fh:
        fh.write("# Codes of particle and auxiliary contexts (POS1, left id, right id, code),\n"
                 "# grouped by connection behaviour. Generated by tools/jdic/jdic_build.py tables.\n")
        for k in sorted(assign):
            fh.write("%s\t%d\t%d\t%d\n" % (k[0], k[1], k[2], assign[k]))


def read_assignment(path):
    assign = {}
    try:
        fh = open(path, encoding="utf-8")
    except OSError:
        raise SystemExit("%s: missing; run tools/jdic/jdic_build.py tables" % path)
    with fh:
        for n, line in enumerate(fh, 1):
            if line.startswith("#"):
                continue
            f = line.rstrip("\n").split("\t")
            if len(f) != 4:
                raise SystemExit("%s:%d: expected 4 fields" % (path, n))
            assign[(f[0], int(f[1]), int(f[2]))] = int(f[3])
    return assign


def resolve_codes(entries, pieces, assign):
    by_line = {e.line: e for e in entries}
    for p in pieces:
        if p.code in ("particle", "auxiliary"):
            e = by_line[p.line]
            k = (e.feats[0], e.lid, e.rid)
            if k not in assign:
                raise SystemExit("line %d: context %s has no code; regenerate the tables" % (p.line, k))
            p.code = assign[k]


# ---------------------------------------------------------------- classes and matrix

def code_contexts(pieces):
    """Per code: weighted left ids, right ids and word costs."""
    left = defaultdict(lambda: defaultdict(int))
    right = defaultdict(lambda: defaultdict(int))
    wcost = defaultdict(list)
    for p in pieces:
        if p.fallback:
            continue
        if p.lid is not None:
            left[p.code][p.lid] += 1
            wcost[p.code].append(p.cost)
        if p.rid is not None:
            right[p.code][p.rid] += 1
    return left, right, wcost


def ending_families(pieces):
    """Which stem codes each ending code glues to, and the family of each stem code."""
    stem_fam = defaultdict(set)
    end_fam = defaultdict(set)
    for p in pieces:
        if p.role in ("stem", "stem-word"):
            stem_fam[p.code].add(p.family)
        elif p.role == "ending":
            end_fam[p.code].add(p.family)
    return stem_fam, end_fam


def build_classes(codes, left, right, wcost, stem_fam, end_fam, mat):
    """Left and right class per code. Endings share a left class per family (only their stem
    precedes them); godan-type stems that never stand alone share a right class per family."""
    lkey, rkey = {}, {}
    for c in codes:
        if c in end_fam and not left.get(c):
            lkey[c] = ("end",) + tuple(sorted(end_fam[c]))
        else:
            lkey[c] = ("code", c)
        if c in stem_fam and not right.get(c):
            rkey[c] = ("stem",) + tuple(sorted(stem_fam[c]))
        else:
            rkey[c] = ("code", c)
    # Stems and endings keep classes of their own: the stem-to-ending glue is decided per class.
    glue = set(stem_fam) | set(end_fam)
    merge_keys(codes, lkey, FIXED_LEFT, 220, lambda c: c not in glue and left_vector(c, left, wcost, mat))
    merge_keys(codes, rkey, FIXED_RIGHT, 386, lambda c: c not in glue and right_vector(c, right, mat))
    lclass = assign_numbers(codes, lkey, FIXED_LEFT, jm_limit=220)
    rclass = assign_numbers(codes, rkey, FIXED_RIGHT, jm_limit=386)
    return lclass, rclass


def left_vector(c, left, wcost, mat):
    lsize, rsize, costs = mat
    lids = left.get(c)
    if not lids:
        return None
    tot = sum(lids.values())
    med = statistics.median_low(wcost[c]) if wcost.get(c) else 0
    return [int(sum(costs[r + lsize * l] * n for l, n in lids.items()) / tot) + med
            for r in range(0, lsize, 4)]


def right_vector(c, right, mat):
    lsize, rsize, costs = mat
    rids = right.get(c)
    if not rids:
        return None
    tot = sum(rids.values())
    return [int(sum(costs[r + lsize * l] * n for r, n in rids.items()) / tot)
            for l in range(0, rsize, 4)]


def merge_keys(codes, key, fixed, limit, vector):
    """Gives codes of similar connection behaviour one class when there are more classes
    than the format holds. Only codes with contexts of their own take part."""
    keys = {key[c] for c in codes}
    fixed_numbers = {fixed[c] for c in codes if c in fixed}
    fixed_keys = {key[c] for c in codes if c in fixed}
    free = [c for c in codes if key[c] == ("code", c) and c not in fixed and vector(c)]
    need = len(keys - fixed_keys) + len(fixed_numbers)
    if need <= limit:
        return
    budget = len(free) - (need - limit)
    groups = cluster(free, [vector(c) for c in free], budget)
    for g in groups:
        for c in g:
            key[c] = ("group", g[0])


def assign_numbers(codes, key, fixed, jm_limit):
    num = {}
    by_key = {}
    for c, n in fixed.items():
        if c in codes:
            by_key.setdefault(key[c], n)
    used = set(fixed.values())
    nxt = 1
    for c in sorted(codes):
        k = key[c]
        if k not in by_key:
            while nxt in used:
                nxt += 1
            by_key[k] = nxt
            used.add(nxt)
        num[c] = by_key[k]
    # fixed codes keep their own numbers even when they share a key with others
    for c, n in fixed.items():
        if c in codes:
            num[c] = n
    if max(num.values()) > jm_limit:
        raise SystemExit("more than %d classes needed (%d)" % (jm_limit, max(num.values())))
    return num


def mean_cost(mat, rids, lids):
    lsize, rsize, costs = mat
    tot = wt = 0
    for r, a in rids.items():
        for l, b in lids.items():
            tot += costs[r + lsize * l] * a * b
            wt += a * b
    return tot / wt if wt else None


# Targets from here up take the dearest level. The two dearest levels lie 10,000 apart with
# nothing between, and the nearest-level rule would give 17,200 to everything below 22,200:
# a suffix after の or た (後 ゴ, target 19,000-21,000) would cost as much as the noun of the
# same spelling (後 アト, 15,700), and the tie would go to the word with the larger F.
# After the unit start or a comma the nearest level stays: what may begin a unit (a letter,
# target 21,400; a counter, 18,800) all costs much, and the dearest level would turn their
# order on a few hundred points (Ａ４ read アンペア ヨン).
DEAREST_FROM = 19000


def quantise(v, boundary, dearest=True):
    t = 12000 + SLOPE * (v - OFFSET)
    levels = BOUNDARY if boundary else WITHIN
    if dearest and t >= DEAREST_FROM:
        return levels[-1][1]
    return min(levels, key=lambda x: (abs(x[0] - t), x[0]))[1]


# Boundary twins of the within-chunk codes: the code of (nearly) the same cost that ends a chunk.
BOUNDARY_TWIN = {10: 42, 12: 46, 13: 45, 17: 47, 20: 44, 30: 35, 32: 35, 60: 41, 61: 41, 62: 41}
ADNOMINAL = 24  # この, その, ある, 大きな ...
INTERJECTION = 26  # はい, ええ, まあ ...
CONJUNCTION = 25  # the source's conjunctions (では, して, すると ...)


def standalone_auxiliaries(entries, pieces):
    """Auxiliary codes that only stand for ある or ない, with the left connection byte they
    take (8 verbal, 9 adjectival). After a case, binding or adverbial particle these are the
    verb ある and the adjective ない (本が|ある, 時間は|ない), which begin a phrase of their
    own; the path prefers the one-word auxiliary over the verb's stem and ending."""
    by_line = {e.line: e for e in entries}
    lemmas = defaultdict(set)
    for p in pieces:
        if isinstance(p.code, int) and (140 <= p.code <= 248 or 379 <= p.code <= 399):
            e = by_line.get(p.line)
            if e is not None and len(e.feats) > 6:
                lemmas[p.code].add((e.feats[0], e.feats[6]))
    byte = {("助動詞", "ある"): 8, ("助動詞", "ない"): 9}
    return {c: byte[next(iter(v))] for c, v in lemmas.items() if len(v) == 1 and next(iter(v)) in byte}


def clause_particles(entries, pieces):
    """Particle codes none of whose words is a conjunctive particle (て, で, ば ... glue what
    follows to their clause: 書いて|ある is one phrase, 本が|ある two)."""
    by_line = {e.line: e for e in entries}
    kinds = defaultdict(set)
    for p in pieces:
        if isinstance(p.code, int) and 250 <= p.code <= 313:
            e = by_line.get(p.line)
            if e is not None and len(e.feats) > 1:
                kinds[p.code].add(e.feats[1])
    return {c for c, v in kinds.items() if "接続助詞" not in v}


STEM_WORD_FAMILY = "adjective"


def stem_word_contexts(entries, pieces):
    """The adjective stems that stand alone as words, and the right contexts that show where
    such a stem may stand: (stem codes, ガル接続 contexts, terminal-form contexts), both of
    the independent adjectives. An adjective's stem alone is its ガル接続 form, a real form
    only before a few followers (がる, さ, そう, すぎる, み); before anything else the source
    reads the spelling otherwise (探し|て|い|た, 住ん|で|い|た), but the class of the stem
    alone connects to every word as cheaply as any form does. The followers are the words
    the ガル接続 form joins more cheaply than the terminal form does: its own followers."""
    by_line = {e.line: e for e in entries}
    codes = set()
    garu = defaultdict(int)
    terminal = defaultdict(int)
    for p in pieces:
        if p.family != STEM_WORD_FAMILY or p.rid is None:
            continue
        e = by_line.get(p.line)
        if p.role == "stem-word":
            codes.add(p.code)
        if e is None or len(e.feats) < 6 or e.feats[1] != "自立":
            continue
        if p.role == "stem-word":
            garu[p.rid] += 1
        elif p.role == "ending" and e.feats[5] == jm.TERMINAL_FORM:
            terminal[p.rid] += 1
    return codes, garu, terminal


def stem_word_followers(lmembers, mat, stem_words):
    """The left classes an adjective stem alone may precede (see stem_word_contexts)."""
    _, garu, terminal = stem_words
    allowed = set()
    for L, members in lmembers.items():
        g = mean_cost(mat, garu, members) if members else None
        t = mean_cost(mat, terminal, members) if members else None
        if g is not None and t is not None and g < t:
            allowed.add(L)
    return allowed


def build_matrix(codes, lclass, rclass, left, right, wcost, stem_fam, end_fam, mat,
                 standalone=None, particles=None, stem_words=None):
    """matrix[(L, R)] = code, from the mean MeCab cost of the members plus the median word
    cost of the following class."""
    standalone = standalone or {}
    particles = particles or set()
    lsize = mat[0]
    lmembers = defaultdict(lambda: defaultdict(int))
    rmembers = defaultdict(lambda: defaultdict(int))
    lcost = defaultdict(list)
    lcodes = defaultdict(set)
    rcodes = defaultdict(set)
    for c in codes:
        for l, n in left.get(c, {}).items():
            lmembers[lclass[c]][l] += n
        lcost[lclass[c]].extend(wcost.get(c, []))
        for r, n in right.get(c, {}).items():
            rmembers[rclass[c]][r] += n
        lcodes[lclass[c]].add(c)
        rcodes[rclass[c]].add(c)
    # unit start (531 as preceding word) and end (530 as following word) are MeCab's BOS/EOS
    rmembers[FIXED_RIGHT[531]][0] += 1
    lmembers[FIXED_LEFT[530]][0] += 1
    medians = {L: statistics.median_low(v) if v else 0 for L, v in lcost.items()}
    stem_codes = stem_words[0] if stem_words else set()
    followers = stem_word_followers(lmembers, mat, stem_words) if stem_words else set()
    matrix = {}
    raw = {}
    for L in sorted(lmembers.keys() | lcodes.keys()):
        for R in sorted(rmembers.keys() | rcodes.keys()):
            fam_l = set().union(*(end_fam.get(c, set()) for c in lcodes[L]))
            fam_r = set().union(*(stem_fam.get(c, set()) for c in rcodes[R]))
            if fam_l & fam_r:
                matrix[(L, R)] = 50
                continue
            if not lmembers[L] or not rmembers[R]:
                continue  # an ending after a non-stem, or a bare stem that never ends a word
            if rcodes[R] and rcodes[R] <= stem_codes and L not in followers:
                continue  # an adjective's stem alone before a word it never precedes
            v = mean_cost(mat, rmembers[R], lmembers[L])
            med = medians.get(L, 0)
            xs = [c for c in lcodes[L]]
            ps = [c for c in rcodes[R]]
            boundary = not any(attached(c) for c in xs) and not any(
                80 <= c <= 86 or 741 <= c <= 742 for c in ps) and not (
                any(c <= 19 or 131 <= c <= 139 for c in xs) and any(c <= 19 or 131 <= c <= 139 for c in ps))
            code = quantise(v + med, boundary, dearest=R != FIXED_RIGHT[531])
            if (not boundary and xs and all(c in standalone for c in xs) and ps and
                    all(c in particles for c in ps)):
                # ある and ない after a particle begin a chunk; the cost stays the same.
                code = BOUNDARY_TWIN.get(code, code)
            if CONJUNCTION in xs and len(xs) == 1 and not any(c >= 529 for c in ps):
                # A conjunction opens a unit or follows punctuation; inside a clause the
                # particles and endings it is spelled like are the reading (学生|では|ない,
                # 勉強|して).
                code = 47
            if INTERJECTION in ps and len(ps) == 1 and xs and all(
                    140 <= c <= 248 or 379 <= c <= 399 or 58 <= c <= 67 or 90 <= c <= 100 or
                    c == INTERJECTION for c in xs):
                # An interjection stands apart from the clause: an auxiliary or a verb does not
                # lean on it, and the word spelled like it is a particle and the verb after it
                # (化け物|は|いない, 女帝|は|いません, not はい|ない). Nor does another interjection
                # follow it without a comma: それはあぶない is それ|は|あぶない, not それ|はあ|ぶない.
                code = 47
            if ADNOMINAL in ps and len(ps) == 1 and any(
                    c >= 529 or 140 <= c <= 313 or 379 <= c <= 399 for c in xs):
                # An adnominal modifies the noun after it: before a particle, an auxiliary or
                # the end of the unit the word spelled like it is a verb (本が|ある).
                code = 47
            matrix[(L, R)] = code
            raw[(L, R)] = (int(v + med), boundary)
    return matrix, raw


# ---------------------------------------------------------------- attribute vectors

def attribute_vectors(pieces):
    twos, fours = defaultdict(int), defaultdict(int)
    # counter data lives in the four-byte vectors and is never dropped, nor are the vectors
    # of the light verbs and of the particles' noun contexts

    counters = sorted({p.nibbles[4:] for p in pieces
                       if p.role == "number-word" and p.nibbles[4:] != (0, 0, 0, 0)})
    for p in pieces:
        n = p.nibbles
        if n[:4] != (0, 0, 0, 0):
            twos[n[:4]] += 1
        if n[4:] != (0, 0, 0, 0):
            fours[n[4:]] += 1
    # the most used vectors get numbers; rarer ones beyond the capacity fall back to none
    light = sorted({p.nibbles[:4] for p in pieces if p.nibbles[0] == jm.LIGHT_A1} |
                   {(0, 0) + v for v in jm.NOUN_CONTEXT.values()})
    two = light + [v for v in sorted(sorted(twos), key=lambda k: -twos[k]) if v not in light]
    two = two[:28]
    rest = [v for v in sorted(sorted(fours), key=lambda k: -fours[k]) if v not in counters]
    four = counters + rest[:47 - len(counters)]
    return sorted(two), sorted(four)


FIVE_BYTE = [
    # (name, bytes) five-byte attribute vectors in number order
    ("hidden-when-symbols-read", (0, 0, 0, 0, 0x04)),
    ("ra-special-stem", (0x08, 0, 0, 0, 0)),
    ("lookup-only", (0, 0, 0, 0, 0x01)),
    ("native-counter", (0, 0, 0, 0, 0x80)),
    ("digits-one-by-one", (0, 0, 0, 0, 0x40)),
]
FIVE_BYTE_OF_FLAG = {"hidden": 1, "native": 4, "digits": 5}


# ---------------------------------------------------------------- numerals, counters, symbols

NUMBER_WORD_CODES = set(range(12, 20)) | {256} | set(range(529, 536))


def has_digit(s):
    return any("０" <= c <= "９" for c in s)


def read_number_words(path):
    rows = []
    with open(path, encoding="utf-8") as fh:
        for n, line in enumerate(fh, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            f = line.split("\t")
            if len(f) != 6:
                raise SystemExit("%s:%d: expected 6 fields" % (path, n))
            surface, reading, acc, pos, counter, flags = f
            if counter != "-":
                c = tuple(int(x) for x in counter.split("/"))
                if len(c) not in (3, 5) or not all(0 <= x <= 15 for x in c) or \
                        (len(c) == 5 and not 1 <= c[3] <= 7):
                    raise SystemExit("%s:%d: counter data must be CLASS/SOUND/COLUMN[/TYPE/VALUE]"
                                     % (path, n))
            else:
                c = None
            for flag in ([] if flags == "-" else flags.split(",")):
                if flag not in FIVE_BYTE_OF_FLAG:
                    raise SystemExit("%s:%d: unknown flag %s" % (path, n, flag))
            rows.append((jm.to_full_width(surface), reading, acc, pos, c,
                         [] if flags == "-" else flags.split(","), n))
    return rows


def counter_pair(counter):
    """The combination type and value of a counter after its numeral: (5, 0) puts the nucleus
    on the numeral's last mora (ゴ’フン, イチ’マイ) unless the row gives its own pair: (7, 0)
    keeps the phrase flat (ヨンカイ, ニカイ), (5, 1) accents the counter's first mora
    (ニシュ’ーカン, イチジ’カン)."""
    return tuple(counter[3:5]) if counter and len(counter) == 5 else (5, 0)


def apply_number_words(pieces, problems):
    """Digit strings are read by the number rules, so no word spells digits together with other
    characters; the numerals, counters and symbols of data/number-words.tsv replace the source's
    words of numeral, counter and symbol codes of the same surface."""
    rows = read_number_words(os.path.join(DATA, "number-words.tsv"))
    replaced = {r[0] for r in rows if r[3] != "*"}
    flagged = defaultdict(list)
    for r in rows:
        if r[3] == "*":
            flagged[r[0]].extend(r[5])
    donors = {}
    original = {}  # word cost of a replaced word, by surface and code
    kept = []
    for p in pieces:
        if isinstance(p.code, int) and not p.fallback and p.code not in donors and p.lid is not None:
            donors[p.code] = p
        if len(p.surface) > 1 and has_digit(p.surface) and not p.fallback:
            problems.append((p.line, p.surface, "digits inside a longer word: the number rules read them"))
            continue
        if p.surface in replaced and not p.fallback and isinstance(p.code, int) and \
                p.code in NUMBER_WORD_CODES:
            key = (p.surface, p.code)
            original[key] = min(original.get(key, p.cost), p.cost)
            continue
        if p.surface in flagged and not p.fallback:
            p.flags = list(flagged[p.surface])
        kept.append(p)
    for surface, reading, acc, pos, counter, flags, n in rows:
        if pos == "*":
            continue
        code = int(pos)
        # a code the source has no word of connects like the digits
        donor = donors.get(code) or (donors.get(12) if 12 <= code <= 19 else None)
        if donor is None:
            raise SystemExit("number-words.tsv:%d: no source word of code %d to take contexts from"
                             % (n, code))
        if reading != "-" and jm.morae(reading) is None:
            raise SystemExit("number-words.tsv:%d: reading %s has no reading codes" % (n, reading))
        nib = tuple(donor.nibbles[:4]) + (tuple(counter[:3]) + (0,) if counter else (0, 0, 0, 0))
        if code in (15, 19):
            nib = (0, 0) + counter_pair(counter) + nib[4:]
        piece = jm.Piece(surface=surface, reading="" if reading == "-" else reading,
                         accent=None if acc == "*" else int(acc), code=code, nibbles=nib,
                         cost=original.get((surface, code), donor.cost), lid=donor.lid, rid=donor.rid, fallback=False,
                         family=None, role="number-word", line=donor.line)
        piece.flags = flags
        kept.append(piece)
    return kept


# ---------------------------------------------------------------- model

class Model:
    pass


def build(dump, matrix_path, assign):
    entries, mat, pieces, problems = load(dump, matrix_path)
    if assign is None:
        assign = group_function_words(entries, pieces, mat)
    resolve_codes(entries, pieces, assign)
    jm.assign_buckets(pieces)
    jm.bind_ichidan_stems(pieces)
    pieces = apply_number_words(pieces, problems)
    left, right, wcost = code_contexts(pieces)
    stem_fam, end_fam = ending_families(pieces)
    codes = sorted({p.code for p in pieces} | set(FIXED_LEFT))
    lclass, rclass = build_classes(codes, left, right, wcost, stem_fam, end_fam, mat)
    standalone = standalone_auxiliaries(entries, pieces)
    particles = clause_particles(entries, pieces)
    matrix, raw = build_matrix(codes, lclass, rclass, left, right, wcost, stem_fam, end_fam, mat,
                               standalone, particles, stem_word_contexts(entries, pieces))
    two, four = attribute_vectors(pieces)
    m = Model()
    m.entries, m.pieces, m.problems, m.assign = entries, pieces, problems, assign
    m.codes, m.lclass, m.rclass, m.matrix, m.raw = codes, lclass, rclass, matrix, raw
    m.two, m.four = two, four
    m.forms = code_forms(entries, pieces)
    m.conn = {c: connection_attribute(c, m.forms) for c in codes}
    for c, b0 in standalone.items():
        # Their chunks read as verbal or adjectival when they begin one.
        m.conn[c] = (b0,) + m.conn[c][1:]
    return m


# Conjugation forms as the phrase chunks read them from byte 5 of an ending's or auxiliary's
# connection attribute, and as the attribute byte a of the prosody tables (first matching
# prefix wins): (prefix, byte 5, attribute byte a).
FORMS = [("連用タ接続", 3, 2), ("連用テ接続", 2, 2), ("連用ゴザイ接続", 2, 2), ("連用ニ接続", 2, 2),
         ("連用デ接続", 2, 2), ("連用", 1, 2), ("基本形", 4, 3), ("連体", 5, 4), ("体言接続", 5, 4),
         ("文語基本形", 6, 3), ("仮定", 7, 5), ("命令", 8, 6), ("未然ウ接続", 10, 1),
         ("未然ヌ接続", 11, 1), ("未然レル接続", 11, 1), ("未然特殊", 11, 1), ("未然", 9, 1)]


def form_of(name):
    for prefix, e, a in FORMS:
        if name.startswith(prefix):
            return prefix, e, a
    return None


def is_form_code(c):
    """Endings and auxiliaries: the codes whose chunk kind comes from their form."""
    return (118 <= c <= 125 or 140 <= c <= 248 or 379 <= c <= 527 or 548 <= c <= 631 or
            644 <= c <= 727 or 753 <= c <= 797)


def code_forms(entries, pieces):
    """The likeliest conjugation form of every ending and auxiliary code, by entry count."""
    by_line = {e.line: e for e in entries}
    counts = defaultdict(lambda: defaultdict(int))
    for p in pieces:
        if p.code is None or not is_form_code(p.code):
            continue
        e = by_line.get(p.line)
        if e is None or len(e.feats) < 6:
            continue
        f = form_of(e.feats[5])
        if f is not None:
            counts[p.code][f] += 1
    return {c: max(sorted(v.items()), key=lambda kv: kv[1])[0] for c, v in counts.items()}


def connection_attribute(c, forms=None):
    """Bytes 0..7 of a code's connection attribute (left edge 0..2, right edge 3..5)."""
    fixed = {1: (1, 1, 1, 1, 1, 1), 2: (1, 1, 1, 1, 1, 2), 12: (1, 4, 0, 1, 4, 0),
             99: (8, 1, 0, 8, 2, 0), 126: (9, 0, 0, 9, 0, 0), 127: (10, 0, 0, 10, 1, 0),
             529: (20, 2, 0, 20, 2, 0), 530: (20, 1, 0, 20, 1, 0), 531: (20, 2, 0, 20, 2, 0),
             532: (20, 3, 0, 20, 3, 0), 533: (20, 4, 0, 20, 4, 0), 534: (20, 5, 0, 20, 5, 0),
             535: (20, 1, 0, 20, 1, 0)}
    if c in fixed:
        return fixed[c] + (0, 0)
    if c <= 11 or 131 <= c <= 139 or 17 <= c <= 18:
        b = (1, 1, 0, 1, 1, 0)
    elif c <= 19:
        b = (6, 0, 0, 1, 0, 0)
    elif c in (20, 21, 22, 23, 28):
        b = (2, 0, 0, 2, 0, 0)
    elif c == 24:
        b = (3, 0, 0, 3, 0, 0)
    elif c in (25, 27):
        b = (4, 0, 0, 4, 0, 0)
    elif c in (26, 29):
        b = (5, 0, 0, 5, 0, 0)
    elif 80 <= c <= 85 or c == 742:
        b = (30, 0, 0, 30, 0, 0)
    elif c == 86:
        b = (34, 0, 0, 34, 0, 0)
    elif c == 741:
        b = (9, 0, 0, 9, 0, 0)
    elif 90 <= c <= 117 or 32 <= c <= 42 or 57 <= c <= 68:
        d = 2 if c in (99, 100, 41, 42, 67, 68) else (3 if c in (116, 117) else 1)
        if c in (103, 104, 111, 112):
            d = 3  # terminal and attributive whole forms of 来る and する modify what follows
        b = (8, 1, 0, 8, d, 0)
    elif c in (126, 528, 43, 69):
        b = (9, 0, 0, 9, 0, 0)
    elif 127 <= c <= 130 or c == 55:
        b = (10, 0, 0, 10, 1, 0)
    elif 30 <= c <= 72:
        b = (7, 0, 0, 1, 0, 0)
    elif 250 <= c <= 259:
        b = (12, 0, 0, 12, 1, c - 249)
    elif 260 <= c <= 298:
        b = (12, 0, 0, 12, 2, min(c - 259, 18))
    elif 299 <= c <= 313:
        b = (12, 0, 0, 12, 3, c - 298)
    else:
        form = (forms or {}).get(c)
        b = (11, 0, 0, 11, 0, form[1] if form else 0)
    return b + (0, 0)


# ---------------------------------------------------------------- outputs

def source_lines(m):
    """Lines of the kvxdic source, sorted and deduplicated."""
    two_no = {v: i + 1 for i, v in enumerate(m.two)}
    four_no = {v: i + 1 for i, v in enumerate(m.four)}
    words = {}
    swallowed = getattr(m, "swallowed", set())
    for p in m.pieces:
        if p.line in swallowed:
            continue
        if not p.surface:
            # A form spelled like its stem (a contraction the stem alone cannot show) has an
            # empty ending, which no dictionary word can carry; the stem stays.
            m.problems.append((p.line, m.entries_by_line[p.line].surface,
                               "form spelled like its stem: the empty ending is left out"))
            continue
        attrs = []
        flags = getattr(p, "flags", None) or []
        if flags:
            attrs.append("5:%d" % FIVE_BYTE_OF_FLAG[flags[0]])
        elif p.code == 256 and p.surface in ("～", "〜"):
            attrs.append("5:1")
        if p.role in ("stem",) and p.code in (98, 66, 40) and p.family == "godan-r" and \
                any(x in m.entries_by_line[p.line].feats[4] for x in ("ラ行特殊",)):
            attrs.append("5:2")
        n = p.nibbles
        if n[:4] in two_no:
            attrs.append("2:%d" % two_no[n[:4]])
        if n[4:] in four_no:
            attrs.append("4:%d" % four_no[n[4:]])
        pos = "0" if p.fallback else str(p.code)
        f = max(0, min(65535, jm.COST_CEILING - p.cost))
        acc = "*" if p.accent is None else str(p.accent)
        if p.role == "ending":
            f = 0
        key = (p.surface, p.reading, pos, acc, ",".join(attrs) or "-")
        if key not in words or words[key] < f:
            words[key] = f
    lines = []
    for (surface, reading, pos, acc, attrs), f in words.items():
        lines.append("%s\t%s\t%s\t%s\t%s\t%d" % (surface, reading or "-", acc, pos, attrs, f))
    lines.sort()
    return lines


def fallback_lines(m):
    """Single-character last-resort words: every kana reads as itself, and every kanji that
    some word spells alone reads as its likeliest one-character reading."""
    lines = []
    for c in range(0x30A1, 0x30F7):
        ch = chr(c)
        r = jm.morae(ch)
        if r is not None and jm.cp932_ok(ch):
            lines.append("%s\t%s\t*\t0\t-\t0" % (ch, ch))
    for c in range(0x3041, 0x3097):
        ch = chr(c)
        k = jm.kata(ch)
        if jm.morae(k) is not None and jm.cp932_ok(ch):
            lines.append("%s\t%s\t*\t0\t-\t0" % (ch, k))
    lines.append("ー\tー\t*\t0\t-\t0")
    best = {}
    for p in m.pieces:
        if (len(p.surface) == 1 and p.role in ("word", "stem-word") and p.reading and
                "\u4e00" <= p.surface <= "\u9fff"):
            if p.surface not in best or p.cost < best[p.surface][0]:
                best[p.surface] = (p.cost, p.reading)
    for ch in sorted(best):
        lines.append("%s\t%s\t*\t0\t-\t0" % (ch, best[ch][1]))
    return lines


def cmd_source(dump, matrix_path, out):
    assign = read_assignment(os.path.join(GENERATED, "function-word-codes.tsv"))
    m = build(dump, matrix_path, assign)
    m.entries_by_line = {e.line: e for e in m.entries}
    check_tables(m)
    # Words left out of the engine's dictionary, each kind after those before it.
    matrix = jm.read_matrix(matrix_path)
    left_out = (
        (lambda: jm.particle_swallowers(m.entries, matrix),
         "hiragana word that would swallow a particle left out"),
        (lambda: jm.outranked_words(m.entries, matrix),
         "word that the source always reads otherwise left out"),
        (lambda: jm.particle_stems(m.pieces),
         "verb whose stem is spelled as a particle left out"),
        (lambda: jm.ichidan_ending_swallowers(m.entries, matrix),
         "word that would swallow an ichidan verb's ending left out"),
        (lambda: jm.te_form_stems(m.pieces),
         "verb whose stem is spelled as the te-form's particle left out"),
        (lambda: jm.ending_swallowers(m.entries, matrix),
         "hiragana word that would swallow endings left out"),
        (lambda: jm.mixed_spelling_stem_swallowers(m.entries, m.pieces),
         "rare noun spelled in kana and a verb's stem left out"),
        (lambda: jm.particle_stem_compounds(m.entries, m.pieces),
         "noun spelled as a noun, a particle and a verb's stem left out"),
        (lambda: jm.lone_endings(m.entries, m.pieces),
         "form whose ending no other lexeme spells left out"),
    )
    m.swallowed = set()
    for find, why in left_out:
        found = find() - m.swallowed
        for line in sorted(found):
            m.problems.append((line, m.entries_by_line[line].surface, why))
        m.swallowed |= found
    lines = source_lines(m) + fallback_lines(m)
    lines = sorted(set(lines))
    tmp = out + ".part"
    with open(tmp, "w", encoding="utf-8") as fh:
        fh.write("# System dictionary source built from Open JTalk's NAIST-JDIC by "
                 "tools/jdic/jdic_build.py\n# tables %08x\n" % tables_checksum(m))
        for line in lines:
            fh.write(line + "\n")
    with open(out + ".report", "w", encoding="utf-8") as fh:
        fh.write("# NAIST-JDIC entries that the engine's dictionary cannot hold: %d of %d\n"
                 % (len(m.problems), len(m.entries)))
        reasons = defaultdict(int)
        for _, _, why in m.problems:
            reasons[why.split(" ")[0] + " " + why.split(" ")[1] if " " in why else why] += 1
        for line, surface, why in m.problems:
            fh.write("%d\t%s\t%s\n" % (line, surface, why))
    write_model(m, lines, out + ".model.json")
    os.replace(tmp, out)
    print("  %d words, %d entries not representable (see %s.report)" % (len(lines), len(m.problems), out))


# --- tables in C++

def serialise(m):
    """Byte serialisation of every table in the order the checksum covers them."""
    pos = bytearray()
    for c in range(798):
        conn = m.conn.get(c, (0,) * 8) if c in m.lclass else (0,) * 8
        pos += bytes(conn)
        pos += m.lclass.get(c, 0).to_bytes(2, "big") + m.rclass.get(c, 0).to_bytes(2, "big")
    comp = bytes(11 * 31)
    five = bytearray(5)
    for i in range(73):
        five += bytes(FIVE_BYTE[i][1]) if i < len(FIVE_BYTE) else bytes(5)
    two = bytearray(2)
    for i in range(28):
        if i < len(m.two):
            a1, a2, f0, v0 = m.two[i]
            two += bytes([(a1 << 4) | a2, (f0 << 4) | v0])
        else:
            two += bytes(2)
    four = bytearray(4)
    for i in range(47):
        four += bytes(m.four[i]) if i < len(m.four) else bytes(4)
    mat = bytearray(11 * 386 * 20)
    for (L, R), code in m.matrix.items():
        mat[((L - 1) // 20) * 7720 + (R - 1) * 20 + (L - 1) % 20] = code
    return bytes(pos), comp, bytes(five), bytes(two), bytes(four), bytes(mat)


def tables_checksum(m):
    crc = 0
    for part in serialise(m):
        crc = zlib.crc32(part, crc)
    return crc


def check_tables(m):
    """The committed tables must be the ones this data gives."""
    path = os.path.join(GENERATED, "tables-checksum.txt")
    try:
        want = open(path).read().split()[0]
    except OSError:
        raise SystemExit("%s: missing; run tools/jdic/jdic_build.py tables" % path)
    got = "%08x" % tables_checksum(m)
    if got != want:
        raise SystemExit("the committed tables (%s) were generated from other data or rules "
                         "(this source gives %s); run tools/jdic/jdic_build.py tables" % (want, got))


def c_bytes(data, per_line=20):
    out = []
    for i in range(0, len(data), per_line):
        out.append("    " + ", ".join(str(b) for b in data[i:i + per_line]) + ",")
    return "\n".join(out)


HEADER = ("// Generated by tools/jdic/jdic_build.py from Open JTalk's NAIST-JDIC; do not edit.\n"
          "// See data/README.md for how the tables are derived.\n")


def write_table(name, comment, body):
    with open(os.path.join(TABLES, name), "w", encoding="utf-8") as fh:
        fh.write("// " + comment + "\n" + HEADER)
        fh.write('#include "kvxlang/dict/linguistic_tables.h"\n\nnamespace kvxlang {\n\n')
        fh.write(body)
        fh.write("\n}  // namespace kvxlang\n")


def rows(data, width, fmt="    /* %2d */ {%s},\n"):
    return "".join(fmt % (i // width, ", ".join(map(str, data[i:i + width])))
                   for i in range(0, len(data), width))


def cmd_tables(dump, matrix_path):
    m = build(dump, matrix_path, None)
    write_assignment(m.assign, os.path.join(GENERATED, "function-word-codes.tsv"))
    with open(os.path.join(GENERATED, "conjugation-forms.tsv"), "w", encoding="utf-8") as fh:
        fh.write("# Likeliest conjugation form of each ending and auxiliary code (code, form,\n"
                 "# connection byte 5, attribute byte a). Generated by tools/jdic/jdic_build.py tables.\n")
        for c in sorted(m.forms):
            name, e, a = m.forms[c]
            fh.write("%d\t%s\t%d\t%d\n" % (c, name, e, a))
    os.makedirs(TABLES, exist_ok=True)
    pos, comp, five, two, four, mat = serialise(m)
    body = "const PartOfSpeechEntry kPartOfSpeechTable[kMaxPartOfSpeech + 1] = {\n"
    for c in range(798):
        conn = pos[c * 12:c * 12 + 8]
        l = int.from_bytes(pos[c * 12 + 8:c * 12 + 10], "big")
        r = int.from_bytes(pos[c * 12 + 10:c * 12 + 12], "big")
        body += "    /* %3d */ {{%s}, %d, %d},\n" % (c, ", ".join(map(str, conn)), l, r)
    body += "};\n"
    write_table("part_of_speech_table.cpp",
                "Part-of-speech codes 0..797: connection attribute, left class, right class.", body)
    body = "const CompoundPattern kCompoundPatterns[kCompoundPatternCount + 1] = {\n"
    for i in range(31):
        p = comp[i * 11:(i + 1) * 11]
        body += "    /* %2d */ {{%s}, %d, %d, %d},\n" % (
            i, ", ".join(map(str, p[:6])), int.from_bytes(p[6:8], "big"),
            int.from_bytes(p[8:10], "big"), p[10])
    body += "};\n"
    write_table("compound_patterns.cpp",
                "Compound patterns 1..30 (none used by the words built from NAIST-JDIC).", body)
    for name, var, data, width, count, what in (
            ("five_byte_attributes.cpp", "kFiveByteAttributes", five, 5, "kFiveByteAttributeCount",
             "Five-byte attributes 1..73: 1 hidden while symbols are read, 2 ラ行特殊 stem, 3 never a candidate."),
            ("two_byte_attributes.cpp", "kTwoByteAttributes", two, 2, "kTwoByteAttributeCount",
             "Two-byte accent attributes 1..28 (A1 A2, F0 V0), from the chain rules of the source."),
            ("four_byte_attributes.cpp", "kFourByteAttributes", four, 4, "kFourByteAttributeCount",
             "Four-byte accent attributes 1..47 (F1, V1, F2, V2), from the chain rules of the source.")):
        body = "const uint8_t %s[%s + 1][%d] = {\n%s};\n" % (var, count, width, rows(data, width))
        write_table(name, what, body)
    body = "const uint8_t kConnectionMatrix[kMatrixPlanes][kRightClassCount][kMatrixColumns] = {\n"
    for plane in range(11):
        body += "    {\n"
        for r in range(386):
            o = plane * 7720 + r * 20
            body += "        {%s},\n" % ", ".join(map(str, mat[o:o + 20]))
        body += "    },\n"
    body += "};\n"
    write_table("connection_matrix.cpp",
                "Connection codes for (left class of the following word, right class of the preceding one).",
                body)
    with open(os.path.join(GENERATED, "tables-checksum.txt"), "w") as fh:
        fh.write("%08x\n" % tables_checksum(m))
    print("  tables: %d codes, %d left and %d right classes, %d matrix cells, checksum %08x"
          % (len(m.codes), max(m.lclass.values()), max(m.rclass.values()), len(m.matrix),
             tables_checksum(m)))


def write_model(m, lines, out):
    """The word model for the reading simulator: words by surface, classes and codes."""
    words = defaultdict(list)
    for line in sorted(set(lines)):
        s, r, a, pos, attrs, f = line.split("\t")
        words[s].append([r, int(pos), int(f)])
    model = {"words": words, "lclass": m.lclass, "rclass": m.rclass,
             "matrix": {"%d,%d" % k: v for k, v in m.matrix.items()},
             "raw": {"%d,%d" % k: v for k, v in m.raw.items()}}
    with open(out + ".part", "w", encoding="utf-8") as fh:
        json.dump(model, fh, ensure_ascii=False)
    os.replace(out + ".part", out)


def main(argv):
    if len(argv) >= 4 and argv[1] == "tables":
        cmd_tables(argv[2], argv[3])
    elif len(argv) >= 5 and argv[1] == "source":
        cmd_source(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
