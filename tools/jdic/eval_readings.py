#!/usr/bin/env python3
"""Reading evaluation over ROHAN4600.

  eval_readings.py inputs CORPUS INPUTS REFS   writes the input sentences (ruby removed) and
                                               the reference readings, one a line
  eval_readings.py score REFS HYPS [N]         prints the exact-sentence rate, the kana error
                                               rate and the N most frequent error patterns
  eval_readings.py guard FIGURES REFS HYPS [PREFIX]
                                               like score, then fails when a figure is more than
                                               0.5 point worse than the recorded one (the lines
                                               PREFIXexact = and PREFIXkana_error =)

Scoring normalises both sides as the project's scorer does (score_readings.py beside the
corpus): katakana only, ヲ->オ, ヅ->ズ, ヂ->ジ, long vowels spelled out.
"""
import os
import re
import sys
from collections import Counter

EVAL = os.environ.get("KVX_EVAL_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "eval")


def scorer():
    sys.path.insert(0, EVAL)
    import score_readings  # noqa: E402
    return score_readings


def cmd_inputs(corpus, inputs, refs):
    ins, outs = [], []
    with open(corpus, encoding="utf-8") as fh:
        for n, line in enumerate(fh, 1):
            line = line.rstrip("\n").lstrip("\ufeff")
            if not line:
                continue
            if ":" not in line or "," not in line:
                sys.exit("%s:%d: expected ID:text,reading" % (corpus, n))
            body = line.split(":", 1)[1]
            text, ref = body.rsplit(",", 1)
            ins.append(re.sub(r"\([^()]*\)", "", text))
            outs.append(ref)
    with open(inputs, "w", encoding="utf-8") as fh:
        fh.write("".join(s + "\n" for s in ins))
    with open(refs, "w", encoding="utf-8") as fh:
        fh.write("".join(s + "\n" for s in outs))


def align(a, b):
    """Edit operations between a (reference) and b (hypothesis) as differing chunks."""
    n, m = len(a), len(b)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1]))
    i, j, ops = n, m, []
    while i > 0 or j > 0:
        if i > 0 and j > 0 and a[i - 1] == b[j - 1] and d[i][j] == d[i - 1][j - 1]:
            ops.append(("=", a[i - 1], b[j - 1]))
            i, j = i - 1, j - 1
        elif i > 0 and j > 0 and d[i][j] == d[i - 1][j - 1] + 1:
            ops.append(("~", a[i - 1], b[j - 1]))
            i, j = i - 1, j - 1
        elif i > 0 and d[i][j] == d[i - 1][j] + 1:
            ops.append(("~", a[i - 1], ""))
            i -= 1
        else:
            ops.append(("~", "", b[j - 1]))
            j -= 1
    ops.reverse()
    chunks, ref, hyp = [], "", ""
    for op, x, y in ops + [("=", "", "")]:
        if op == "~":
            ref += x
            hyp += y
        elif ref or hyp:
            chunks.append((ref, hyp))
            ref = hyp = ""
    return chunks


def figures(refs_path, hyps_path, top):
    sr = scorer()
    refs = [l.rstrip("\n") for l in open(refs_path, encoding="utf-8")]
    hyps = [l.rstrip("\n") for l in open(hyps_path, encoding="utf-8")]
    if len(refs) != len(hyps):
        sys.exit("line counts differ: %d references, %d readings" % (len(refs), len(hyps)))
    exact = errs = total = 0
    patterns = Counter()
    for r, h in zip(refs, hyps):
        r, h = sr.normalise(r), sr.normalise(h)
        d = sr.lev(r, h)
        exact += d == 0
        errs += d
        total += len(r)
        if d:
            for ref, hyp in align(r, h):
                patterns[(ref, hyp)] += 1
    ex = 100.0 * exact / max(len(refs), 1)
    ker = 100.0 * errs / max(total, 1)
    print("sentences %d  exact %.1f %%  kana error rate %.2f %%" % (len(refs), ex, ker))
    if top:
        print("most frequent error patterns (reference -> reading: count):")
        for (ref, hyp), n in sorted(patterns.items(), key=lambda kv: (-kv[1], kv[0]))[:top]:
            print("  %s -> %s: %d" % (ref or "(none)", hyp or "(none)", n))
    return ex, ker


def cmd_guard(figures_path, refs, hyps, prefix):
    ex, ker = figures(refs, hyps, 20)
    want = {}
    for line in open(figures_path, encoding="utf-8"):
        m = re.match(r"^%s(exact|kana_error)\s*=\s*([0-9.]+)" % prefix, line)
        if m:
            want[m.group(1)] = float(m.group(2))
    if "exact" not in want or "kana_error" not in want:
        sys.exit("%s: needs %sexact = and %skana_error = lines" % (figures_path, prefix, prefix))
    bad = []
    if ex < want["exact"] - 0.5:
        bad.append("exact %.1f %% is below the recorded %.1f %%" % (ex, want["exact"]))
    if ker > want["kana_error"] + 0.5:
        bad.append("kana error rate %.2f %% is above the recorded %.2f %%" % (ker, want["kana_error"]))
    if bad:
        sys.exit("reading regression: " + "; ".join(bad))
    print("readings: no regression against %s" % figures_path)


def main(argv):
    if len(argv) == 5 and argv[1] == "inputs":
        cmd_inputs(argv[2], argv[3], argv[4])
    elif len(argv) in (4, 5) and argv[1] == "score":
        figures(argv[2], argv[3], int(argv[4]) if len(argv) == 5 else 20)
    elif len(argv) in (5, 6) and argv[1] == "guard":
        cmd_guard(argv[2], argv[3], argv[4], argv[5] if len(argv) == 6 else "")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
