#!/usr/bin/env python3
"""Reads sentences with the engine's best-path model over the converted dictionary, without
the engine: the same candidates (every word whose surface starts at a position), the same
score (connection code costs, squared lengths, the stem-ending rule, the last-resort penalty,
gaps) and the same tie rule (the larger accumulated F). Used to tune the classes, the matrix
codes and F before the analysis library reads the dictionary itself.

usage: reading_sim.py MODEL.json < sentences > readings
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jdic_model import to_full_width  # noqa: E402

COST = {0: -100000000, 255: -100000000, 12: -12100, 46: -12100, 13: -17200, 45: -17200,
        17: -27200, 47: -27200, 20: -12200, 44: -12200, 53: -12200, 54: -12200, 30: -1000,
        32: -2000, 35: -990, 40: -10000, 41: -11800, 62: -11800, 50: 0, 55: 0, 51: -200,
        60: -11500, 61: -11550}
GAP = 1027199
FALLBACK = -1000000


class Simulator:
    def __init__(self, path, slope=None, offset=None):
        with open(path, encoding="utf-8") as fh:
            m = json.load(fh)
        self.words = m["words"]
        self.lclass = {int(k): v for k, v in m["lclass"].items()}
        self.rclass = {int(k): v for k, v in m["rclass"].items()}
        self.matrix = {}
        for k, v in m["matrix"].items():
            l, r = k.split(",")
            self.matrix[(int(l), int(r))] = v
        if slope is not None:
            # Quantise the unrounded connection values again (for tuning the mapping).
            sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
            import jdic_build
            jdic_build.SLOPE, jdic_build.OFFSET = slope, offset
            for k, (v, boundary) in m["raw"].items():
                l, r = k.split(",")
                self.matrix[(int(l), int(r))] = jdic_build.quantise(
                    v, boundary, dearest=int(r) != self.rclass.get(531))
        self.maxlen = max(len(s) for s in self.words)

    def cost(self, code):
        return COST.get(code, -12000)

    def read(self, text):
        text = to_full_width(text)
        n = len(text)
        # node: [start, end, reading, code, F, fallback, score, accF, prev]
        start = [0, 0, "", 531, 0, False, 0, 0, None, ""]
        ending = [[] for _ in range(n + 1)]
        ending[0].append(start)
        for i in range(n + 1):
            if i < n:
                cands = []
                for ln in range(1, min(self.maxlen, n - i) + 1):
                    for reading, pos, f in self.words.get(text[i:i + ln], ()):
                        code = 1 if pos == 0 else pos
                        cands.append([i, i + ln, reading, code, f, pos == 0, None, 0, None,
                                      text[i:i + ln]])
            else:
                cands = [[n, n, "", 530, 0, False, None, 0, None, ""]]
            if not cands:
                continue
            c, g = i, 0
            while c > 0 and not ending[c]:
                c -= 1
                g += 1
            preds = [p for p in ending[c] if p is start or p[8] is not None]
            for x in cands:
                L = self.lclass.get(x[3], 0)
                ln = x[1] - x[0]
                for p in preds:
                    code = self.matrix.get((L, self.rclass.get(p[3], 0)), 0)
                    s = ln * ln + p[6] + self.cost(code) - g * GAP
                    if code == 50:
                        s -= (p[1] - p[0]) ** 2
                    if x[5]:
                        s += FALLBACK
                    if x[6] is None or s > x[6] or (s == x[6] and p[7] > x[8][7]):
                        x[6], x[7], x[8] = s, p[7] + x[4], p
                if x[8] is not None and i < n:
                    ending[x[1]].append(x)
                elif i == n:
                    end = x
        out = []
        node = end[8] if n else None
        while node is not None and node is not start:
            out.append(node)
            node = node[8]
        out.reverse()
        return out


def main():
    args = [a for a in sys.argv[2:] if a != "-v"]
    sim = Simulator(sys.argv[1], *(float(a) for a in args)) if args else Simulator(sys.argv[1])
    verbose = "-v" in sys.argv
    for line in sys.stdin:
        path = sim.read(line.rstrip("\n"))
        if verbose:
            print(" ".join("%s/%s/%d" % (w[9], w[2], w[3]) for w in path), file=sys.stderr)
        print("".join(w[2] for w in path))


if __name__ == "__main__":
    main()
