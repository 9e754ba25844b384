#!/usr/bin/env python3
"""The generator's mapping of the source's connection costs onto the engine's cost levels."""
import os
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "jdic"))
import jdic_build as jb  # noqa: E402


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



class MatrixRuleTest(unittest.TestCase):
    def test_an_interjection_takes_no_auxiliary_or_verb_after_it(self):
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
        self.assertNotEqual(matrix[(classes[1], classes[26])], dearest)  # はい|本
        self.assertNotEqual(matrix[(classes[150], classes[1])], dearest)  # 本|ない
        self.assertNotEqual(matrix[(classes[150], classes[99])], dearest)  # 食べ|ない

if __name__ == "__main__":
    unittest.main()
