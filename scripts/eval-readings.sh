#!/usr/bin/env bash
# Reading evaluation over the ROHAN4600 sentences (../shared/eval/rohan4600): prints the share
# of sentences read exactly right, the kana error rate and the 20 most frequent error patterns.
# With --guard it fails when a figure is more than 0.5 point worse than the one recorded in
# data/reading-figures.txt. Readings come from kvxread over build/data/system.dic when both are
# built, else from the model simulation of the converted dictionary (tools/jdic/reading_sim.py),
# which scores paths as the analysis does; each has its own recorded figures.
#
# usage: scripts/eval-readings.sh [--guard] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
guard=0
if [ "${1:-}" = "--guard" ]; then guard=1; shift; fi
build=${1:-build}
eval_dir=${KVX_EVAL_DIR:-../shared/eval}
corpus=$eval_dir/rohan4600/Rohan4600_transcript_utf8.txt
if [ ! -r "$corpus" ] || [ ! -r "$eval_dir/score_readings.py" ]; then
  echo "readings: $eval_dir is not here; reading evaluation skipped"
  exit 0
fi
export KVX_EVAL_DIR=$eval_dir
out=$build/data
mkdir -p "$out"
python3 tools/jdic/eval_readings.py inputs "$corpus" "$out/rohan-in.txt" "$out/rohan-ref.txt"

if [ -x "$build/tools/kvxread" ] && [ -f "$out/system.dic" ]; then
  how="kvxread"
  prefix=""
  start=$(date +%s%N)
  # kvxread prints the reading, a TAB and the phonetic symbol string; the reading is scored.
  "$build/tools/kvxread" --dict "$out/system.dic" < "$out/rohan-in.txt" | cut -f1 > "$out/rohan-hyp.txt"
  end=$(date +%s%N)
  chars=$(python3 -c "import sys; print(sum(len(l.rstrip('\n')) for l in open(sys.argv[1], encoding='utf-8')))" "$out/rohan-in.txt")
  python3 -c "import sys; c, t = int(sys.argv[1]), max(int(sys.argv[2]), 1) / 1e9; print('speed: %d characters in %.2f s = %.0f characters/s (one thread)' % (c, t, c / t))" "$chars" "$((end - start))"
else
  how="model simulation (kvxread or system.dic not built)"
  prefix="sim_"
  [ -f "$out/system.src.model.json" ] || data/build-system-dic.sh "$build" >/dev/null
  python3 tools/jdic/reading_sim.py "$out/system.src.model.json" < "$out/rohan-in.txt" > "$out/rohan-hyp.txt"
fi
echo "readings by $how"
if [ $guard = 1 ]; then
  python3 tools/jdic/eval_readings.py guard data/reading-figures.txt "$out/rohan-ref.txt" "$out/rohan-hyp.txt" "$prefix"
else
  python3 tools/jdic/eval_readings.py score "$out/rohan-ref.txt" "$out/rohan-hyp.txt" 20
fi
