#!/usr/bin/env bash
# Accent evaluation over the JSUT accent development set (../shared/eval/jsut-accent-dev): reads
# every sentence with kvxread over build/data/system.dic and scores the phonetic symbol strings
# with ../shared/eval/score_accent.py (mora match, phrase boundaries, pauses, nuclei, per-mora
# high/low agreement). --details lists the mismatched sentences. With --guard it fails when the
# boundary F1, the nucleus agreement or the high/low agreement is more than 0.5 point worse than
# the figures recorded in data/accent-figures.txt. Skipped when the evaluation data is absent.
#
# usage: scripts/eval-accent.sh [--guard|--details] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
option=""
case "${1:-}" in --guard|--details) option=$1; shift ;; esac
build=${1:-build}
eval_dir=${KVX_EVAL_DIR:-../shared/eval}
gold=$eval_dir/jsut-accent-dev/accent-dev.tsv
if [ ! -r "$gold" ] || [ ! -r "$eval_dir/score_accent.py" ]; then
  echo "accent: $eval_dir is not here; accent evaluation skipped"
  exit 0
fi
out=$build/data
if [ ! -x "$build/tools/kvxread" ] || [ ! -f "$out/system.dic" ]; then
  echo "accent: $build/tools/kvxread or $out/system.dic is not built (data/build-system-dic.sh)" >&2
  exit 1
fi
mkdir -p "$out"
grep -v '^#' "$gold" | cut -f1 > "$out/accent-ids.txt"
grep -v '^#' "$gold" | cut -f2 > "$out/accent-in.txt"
# kvxread prints the reading, a TAB and the phonetic symbol string, one line per input line.
"$build/tools/kvxread" --dict "$out/system.dic" < "$out/accent-in.txt" | cut -f2 > "$out/accent-phonetic.txt"
paste "$out/accent-ids.txt" "$out/accent-phonetic.txt" > "$out/accent-hyp.txt"
if [ "$option" = "--details" ]; then
  python3 "$eval_dir/score_accent.py" "$gold" "$out/accent-hyp.txt" --details
  exit 0
fi
python3 "$eval_dir/score_accent.py" "$gold" "$out/accent-hyp.txt" | tee "$out/accent-score.txt"
if [ "$option" = "--guard" ]; then
  python3 - "$out/accent-score.txt" data/accent-figures.txt <<'PY'
import re, sys
def figures(path):
    text = open(path, encoding='utf-8').read()
    f = {}
    m = re.search(r'accent-phrase boundary P/R/F1: [\d.]+ [\d.]+ ([\d.]+)', text)
    if m: f['boundary F1'] = float(m.group(1)) * 100
    m = re.search(r'nucleus agreement on those phrases: .*?([\d.]+) ?%', text)
    if m: f['nucleus'] = float(m.group(1))
    m = re.search(r'per-mora H/L agreement \(Tokyo rule\): .*?([\d.]+) ?%', text)
    if m: f['high/low'] = float(m.group(1))
    return f
now, recorded = figures(sys.argv[1]), figures(sys.argv[2])
bad = [k for k in recorded if k not in now or now[k] < recorded[k] - 0.5]
for k in recorded:
    print('accent guard: %s %.2f (recorded %.2f)' % (k, now.get(k, float('nan')), recorded[k]))
sys.exit('accent guard: worse than recorded: ' + ', '.join(bad) if bad else 0)
PY
fi
