#!/usr/bin/env python3
"""The generator's mapping of the source's connection costs onto the engine's cost levels."""
import os
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "jdic"))
import jdic_build as jb  # noqa: E402
import jdic_model as jm  # noqa: E402

RULES = jm.Rules(os.path.join(ROOT, "data"))


class QuantiseTest(unittest.TestCase):
    def test_costs_map_onto_levels(self):
        # v is the source's mean connection cost plus the median word cost of the following
        # class; the target magnitude is 12,000 + (v - 2,000).
        cases = [
            (1800, False, 62),   # target 11,800: the nearest level
            (2200, False, 20),   # 12,200
            (5700, False, 13),   # 15,700: a noun after の
            (6800, False, 13),   # 16,800
            (8999, False, 13),   # 18,999: still the second dearest
            (9000, False, 17),   # 19,000 and up: the dearest (a suffix after の, 19,200)
            (12000, False, 17),  # 22,000: nearer 17,200 by distance, yet dearest
            (40000, False, 17),
            (2000, True, 42),
            (5700, True, 45),
            (9187, True, 47),
        ]
        for v, boundary, code in cases:
            self.assertEqual(jb.quantise(v, boundary), code, (v, boundary))
        # After the unit start the nearest level stays.
        self.assertEqual(jb.quantise(11427, True, dearest=False), 45)
        self.assertEqual(jb.quantise(9000, False, dearest=False), 13)
        self.assertEqual(jb.quantise(15000, False, dearest=False), 17)



class StemWordTest(unittest.TestCase):
    def test_an_adjective_stem_alone_precedes_only_its_own_followers(self):
        # Contexts: 1 the stem alone (ガル接続), 2 the terminal form, 3 さ, 4 。 (and 0 the
        # unit's ends). The stem alone joins さ more cheaply than the terminal form does,
        # and 。 more dearly: it keeps さ (高|さ) and connects neither to 。 nor to the unit
        # end, where the source reads the spelling otherwise (探し|て|い|た, not 探し|ていた).
        words = [
            ("高", 1, "形容詞,自立,*,*,形容詞・アウオ段,ガル接続,高い,タカ,タカ,2/2,*"),
            ("高い", 2, "形容詞,自立,*,*,形容詞・アウオ段,基本形,高い,タカイ,タカイ,2/3,*"),
            ("さ", 3, "名詞,接尾,特殊,*,*,*,さ,サ,サ,0/1,*"),
            ("。", 4, "記号,句点,*,*,*,*,。,。,。,*/*,*"),
        ]
        entries = [jm.Entry(s, i, i, 3000, f.split(","), n) for n, (s, i, f) in
                   enumerate(words, 1)]
        pieces = [p for e in entries for p in jm.split_entry(RULES, e, [])]
        size = 5
        costs = [0] * (size * size)
        for (r, l), c in {(1, 3): -5000, (2, 3): 2000, (1, 4): 1600, (2, 4): -2800}.items():
            costs[r + size * l] = c
        mat = (size, size, costs)
        left, right, wcost = jb.code_contexts(pieces)
        stem_fam, end_fam = jb.ending_families(pieces)
        codes = sorted({p.code for p in pieces})
        lclass, rclass = jb.build_classes(codes, left, right, wcost, stem_fam, end_fam, mat)
        stem_words = jb.stem_word_contexts(entries, pieces)
        self.assertEqual(stem_words[0], {126})
        matrix, _ = jb.build_matrix(codes, lclass, rclass, left, right, wcost, stem_fam,
                                    end_fam, mat, stem_words=stem_words)
        stem = rclass[126]
        self.assertIn((lclass[46], stem), matrix)  # さ
        self.assertNotIn((lclass[534], stem), matrix)  # 。
        self.assertNotIn((jb.FIXED_LEFT[530], stem), matrix)  # the unit end
        self.assertEqual(matrix[(lclass[496], stem)], 50)  # its endings still glue
        # Without the stem-word rule the stem alone connects to everything.
        matrix, _ = jb.build_matrix(codes, lclass, rclass, left, right, wcost, stem_fam,
                                    end_fam, mat)
        self.assertIn((lclass[534], stem), matrix)


class MatrixRuleTest(unittest.TestCase):
    def test_an_interjection_takes_no_auxiliary_verb_or_interjection_after_it(self):
        # Codes: 1 a noun, 26 an interjection, 150 the auxiliary ない, 99 an ichidan stem;
        # source contexts 1..4 in that order, every connection costing the same.
        codes = [1, 26, 99, 150]
        ctx = {1: 1, 26: 2, 99: 3, 150: 4}
        classes = {1: 1, 26: 2, 99: 3, 150: 4}
        left = {c: {i: 1} for c, i in ctx.items()}
        right = {c: {i: 1} for c, i in ctx.items()}
        wcost = {c: [3000] for c in codes}
        mat = (5, 5, [1000] * 25)
        matrix, _ = jb.build_matrix(codes, classes, classes, left, right, wcost, {}, {}, mat)
        dearest = 47
        self.assertEqual(matrix[(classes[150], classes[26])], dearest)  # はい|ない
        self.assertEqual(matrix[(classes[99], classes[26])], dearest)   # はい|ませ
        self.assertEqual(matrix[(classes[26], classes[26])], dearest)   # はあ|おい
        self.assertNotEqual(matrix[(classes[1], classes[26])], dearest)  # はい|本
        self.assertNotEqual(matrix[(classes[150], classes[1])], dearest)  # 本|ない
        self.assertNotEqual(matrix[(classes[150], classes[99])], dearest)  # 食べ|ない

if __name__ == "__main__":
    unittest.main()
