#!/usr/bin/env bash
# Prints how the engine reads everyday numbers, counters and symbols: one line per example, the
# text, a tab and kvxread's output (the reading in katakana, a tab, the phonetic symbol string).
# Uses build/tools/kvxread over build/data/system.dic (data/build-system-dic.sh makes it).
#
# usage: scripts/number-examples.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
kvxread=$build/tools/kvxread
[ -x "$kvxread" ] || { echo "number-examples: $kvxread is not built (ninja -C $build kvxread)" >&2; exit 1; }
examples=(
  "1999年12月31日" "12/16" "10:30" "午前9時15分" "¥1,500" "780円" "€30" "\$20"
  "8本" "4匹" "8分" "7つ" "20歳" "100人" "1人" "2人" "1日" "20日" "14日"
  "0.75" "2/5" "-5" "10〜20" "03-1234-5678" "電話番号は0120-123-456です" "第3章"
  "25%" "36.5℃" "12cm" "5㎏" "3.14" "1000" "1,000,000円" "10000000" "3ヶ月" "6本" "3000"
  "※" "①" "〜" "―" "／" "＋" "−" "×" "÷" "＝" "＜" "＞" "＠" "＃" "＆" "♪" "☆" "★"
  "→" "←" "↑" "↓" "○" "●" "△" "▲" "□" "■" "◎" "¥" "＄" "€" "￡"
)
for e in "${examples[@]}"; do
  printf '%s\t%s\n' "$e" "$(printf '%s\n' "$e" | "$kvxread" --dict "$build/data/system.dic" --file -)"
done
