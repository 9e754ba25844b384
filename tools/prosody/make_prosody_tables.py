#!/usr/bin/env python3
"""Writes the prosody tables of the linguistic library from the rules below.

  kvxlang/dict/tables/part_of_speech_attributes.cpp  prosodic class, attribute byte a, subclass
  kvxlang/dict/tables/relation_table.cpp             chunk relation values

Run from the repository root: python3 tools/prosody/make_prosody_tables.py
The output is deterministic; commit it together with any change here.
"""
import os
import sys

MAX_POS = 797

# (first code, last code, prosodic class)
CLASS_RANGES = [
    (1, 11, 1), (12, 12, 14), (13, 16, 15), (17, 18, 14), (19, 19, 15), (20, 23, 2),
    (24, 24, 3), (25, 25, 4), (26, 26, 5), (27, 27, 4), (28, 28, 2), (29, 29, 0),
    (30, 43, 12), (44, 44, 0), (45, 55, 12), (56, 56, 0), (57, 69, 12), (70, 70, 0),
    (71, 72, 12), (73, 79, 0), (80, 86, 11), (87, 89, 0), (90, 117, 6), (118, 125, 13),
    (126, 126, 7), (127, 130, 8), (131, 139, 1), (140, 248, 10), (249, 249, 0),
    (250, 288, 9), (289, 289, 0), (290, 291, 9), (292, 292, 0), (293, 313, 9),
    (314, 378, 0), (379, 399, 10), (400, 472, 13), (473, 479, 0), (480, 485, 13),
    (486, 489, 0), (490, 522, 13), (523, 524, 0), (525, 527, 13), (528, 528, 7),
    (529, 535, 16), (536, 547, 6), (548, 631, 13), (632, 643, 6), (644, 727, 13),
    (728, 740, 12), (741, 742, 11), (743, 752, 6), (753, 797, 13),
]

SUBCLASS_RANGES = [
    (1, 1, 0), (2, 2, 1), (3, 3, 3), (4, 4, 0), (5, 8, 6), (9, 18, 0), (19, 19, 1),
    (20, 29, 0), (30, 31, 1), (32, 42, 4), (43, 43, 2), (44, 44, 0), (45, 45, 3), (46, 46, 0),
    (47, 54, 1), (55, 55, 2), (56, 56, 0), (57, 57, 1), (58, 68, 4), (69, 69, 2), (70, 70, 0),
    (71, 71, 3), (72, 72, 1), (73, 89, 0), (90, 98, 1), (99, 100, 2), (101, 106, 6),
    (107, 115, 5), (116, 116, 4), (117, 117, 3), (118, 125, 4), (126, 131, 0), (132, 132, 6),
    (133, 134, 0), (135, 135, 7), (136, 249, 0), (250, 250, 1), (251, 278, 0), (279, 279, 1),
    (280, 297, 0), (298, 298, 1), (299, 399, 0), (400, 472, 1), (473, 479, 0), (480, 485, 2),
    (486, 489, 0), (490, 503, 5), (504, 522, 6), (523, 524, 0), (525, 527, 6), (528, 535, 0),
    (536, 727, 2), (728, 752, 1), (753, 797, 2),
]

# Attribute byte a: the conjugation form a code stands for (1 irrealis, 2 continuative,
# 3 terminal, 4 attributive, 5 conditional, 6 imperative, 0 none). Whole verb forms of 来る and
# する carry their form; the ending and auxiliary blocks take theirs from the dictionary's
# conjugation list when it names them.
A_VALUES = {101: 1, 102: 2, 103: 3, 104: 4, 105: 5, 106: 6,
            107: 1, 108: 1, 109: 1, 110: 2, 111: 3, 112: 4, 113: 5, 114: 6, 115: 6,
            797: 5}


def lookup(ranges, code):
    for lo, hi, v in ranges:
        if lo <= code <= hi:
            return v
    return 0


def conjugation_forms(root):
    """Attribute byte a of ending and auxiliary codes from the conjugation forms that the
    dictionary builder found for them (data/generated/conjugation-forms.tsv)."""
    forms = {}
    path = os.path.join(root, "data", "generated", "conjugation-forms.tsv")
    if not os.path.exists(path):
        return forms
    with open(path, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 4 or not cols[0].isdigit():
                continue
            forms[int(cols[0])] = int(cols[3])
    return forms


# Relation values. Chunk types: 1 nominal, 2 adverb, 3 adnominal, 4 conjunction, 5 interjection,
# 6 verbal, 7 adjectival, 8 nominal adjective, 9 particle-initial, 10 ending-initial.
# Modifier kinds: 1..10 case particles, 11..24 binding and adverbial particles, 25..42
# conjunctive particles, 43 final particles, 44 continuative forms, 45/55/56 attributive forms,
# 46..49 other forms, 50 bare nominal, 51 adverb, 52 adnominal, 53 conjunction, 54 interjection.
PREDICATES = (6, 7, 8)
NEAREST = True


def relation_value(t, k, m):
    """Value (relation * 10 + strength) of a chunk of modifier kind m modifying a chunk of type t
    whose own modifier kind is k."""
    predicate = t in PREDICATES
    nominal = t == 1
    if 1 <= m <= 10:  # case particles: their predicate, else a noun (の-like links)
        if predicate:
            return 15
        return 11 if nominal else 0
    if 11 <= m <= 24:  # binding and adverbial particles reach far to a predicate
        if predicate:
            return 15
        return 11 if nominal else 0
    if 25 <= m <= 42:  # conjunctive particles link clauses
        return 25 if predicate else 0
    if m == 43:
        return 0
    if m == 44:  # continuative forms modify the next predicate
        return 15 if predicate else 0
    if m in (45, 55, 56):  # attributive forms modify a noun
        if nominal:
            return 51
        return 11 if predicate else 0
    if 46 <= m <= 49:
        return 11 if predicate else 0
    if m == 50:  # a bare noun: the next noun (compound) or a predicate
        if nominal:
            return 11
        return 11 if predicate else 0
    if m == 51:  # adverbs modify predicates
        if predicate:
            return 15
        return 11 if t in (1, 2) else 0
    if m == 52:  # adnominals modify nouns
        return 15 if nominal else 0
    if m == 53:
        return 11 if predicate else 0
    return 0


def relation_index(t, k, m):
    return ((((t - 1) * 3 + (k - 1) // 20) * 56 + (m - 1)) * 20 + (k - 1) % 20)


HEADER = "// Generated by tools/prosody/make_prosody_tables.py; do not edit by hand.\n"


def write_pos(root, out):
    forms = conjugation_forms(root)
    lines = [HEADER,
             "// Prosodic class, attribute byte a and subclass of every part-of-speech code.\n",
             '#include "kvxlang/dict/prosody_tables.h"\n\nnamespace kvxlang {\n\n',
             "const PartOfSpeechAttributes kPartOfSpeechAttributes[kMaxPartOfSpeech + 1] = {\n",
             "    /*   0 */ {0, 0, 0, 0},\n"]
    for code in range(1, MAX_POS + 1):
        cls = lookup(CLASS_RANGES, code)
        sub = lookup(SUBCLASS_RANGES, code)
        a = A_VALUES.get(code)
        if a is None:
            # Codes 247..378 (the last auxiliaries, particles and the reserved block) carry none.
            a = 0 if 247 <= code <= 378 else forms.get(code, 0)
        lines.append("    /* %3d */ {%d, %d, %d, 0},\n" % (code, cls, a, sub))
    lines.append("};\n\n}  // namespace kvxlang\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(lines))


def write_relations(out):
    table = [0] * 33600
    for t in range(1, 11):
        for k in range(1, 57):
            for m in range(1, 57):
                v = relation_value(t, k, m)
                if NEAREST and v % 10:
                    v = v - v % 10 + 1
                table[relation_index(t, k, m)] = v
    lines = [HEADER,
             "// Relation values of chunk links: relation type * 10 + strength.\n",
             '#include "kvxlang/dict/prosody_tables.h"\n\nnamespace kvxlang {\n\n',
             "const int8_t kRelationTable[kRelationTableSize] = {\n"]
    for i in range(0, len(table), 20):
        lines.append("    " + ", ".join(str(v) for v in table[i:i + 20]) + ",\n")
    lines.append("};\n\n}  // namespace kvxlang\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(lines))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    tables = os.path.join(root, "kvxlang", "dict", "tables")
    write_pos(root, os.path.join(tables, "part_of_speech_attributes.cpp"))
    write_relations(os.path.join(tables, "relation_table.cpp"))


if __name__ == "__main__":
    main()
