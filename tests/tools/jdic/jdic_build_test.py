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


if __name__ == "__main__":
    unittest.main()
