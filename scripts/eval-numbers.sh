#!/usr/bin/env bash
# Scores the reading of everyday numbers, counters and symbols (tests/fixtures/number-readings.tsv)
# against kvxread's reading column (a line may list more than one right reading, separated by
# "|"): prints the share of lines read exactly right and, with -v,
# every line that is not, with both readings. Long vowels are spelled out on both sides before
# comparing (ジュー = ジュウ), as the reading evaluation does.
#
# With --guard it fails when fewer lines are read right than data/number-figures.txt records.
#
# usage: scripts/eval-numbers.sh [-v] [--guard] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
verbose=0
guard=0
while [ $# -gt 0 ]; do
  case "$1" in
    -v) verbose=1; shift ;;
    --guard) guard=1; shift ;;
    *) break ;;
  esac
done
build=${1:-build}
kvxread=$build/tools/kvxread
set_file=tests/fixtures/number-readings.tsv
[ -x "$kvxread" ] || { echo "eval-numbers: $kvxread is not built (ninja -C $build kvxread)" >&2; exit 1; }
[ -f "$build/data/system.dic" ] || { echo "eval-numbers: $build/data/system.dic is missing (data/build-system-dic.sh $build)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
grep -v '^#' "$set_file" | grep -v '^$' > "$tmp/set.tsv"
cut -f1 "$tmp/set.tsv" > "$tmp/in.txt"
"$kvxread" --dict "$build/data/system.dic" --file "$tmp/in.txt" | cut -f1 > "$tmp/hyp.txt"
recorded=0
if [ $guard = 1 ]; then
  recorded=$(sed -n 's/^right = //p' data/number-figures.txt)
fi
python3 - "$tmp/set.tsv" "$tmp/hyp.txt" "$verbose" "$recorded" <<'PY'
import sys

sys.path.insert(0, 'tools/jdic')
from jdic_model import _plain_reading  # long vowels spelled out, as the reading evaluation does


def normalise(s):
    return _plain_reading(''.join(ch for ch in s if '\u30a1' <= ch <= '\u30fc'))


rows = [l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8')]
hyps = [l.rstrip('\n') for l in open(sys.argv[2], encoding='utf-8')]
if len(rows) != len(hyps):
    sys.exit('eval-numbers: %d lines in, %d readings out' % (len(rows), len(hyps)))
right = 0
for (text, ref), hyp in zip(rows, hyps):
    if normalise(hyp) in {normalise(r) for r in ref.split('|')}:
        right += 1
    elif sys.argv[3] == '1':
        print('%s\twant %s\tgot %s' % (text, ref, hyp))
print('numbers: %d of %d lines read right = %.1f %%' % (right, len(rows), 100.0 * right / len(rows)))
if right < int(sys.argv[4]):
    sys.exit('eval-numbers: %d lines read right, fewer than the %s recorded' % (right, sys.argv[4]))
PY
