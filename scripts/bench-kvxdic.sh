#!/usr/bin/env bash
# Times the dictionary compiler on a large source: the real one when given, otherwise a
# generated source of 800,000 words shaped like a dictionary (shared prefixes, kana and kanji
# surfaces, readings of 1 to 12 morae, the usual spread of part-of-speech codes).
# Usage: bench-kvxdic.sh [SOURCE]   (builds kvxdic in build/ if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[ -d "$build" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" kvxdic >/dev/null
work=$build/bench-kvxdic
mkdir -p "$work"
source=${1:-$work/generated.src}
if [ $# -eq 0 ] && [ ! -s "$source" ]; then
  python3 - "$source" <<'PY'
import random, sys
random.seed(800000)
kana = [chr(c) for c in range(0x3042, 0x3093)]
kata = [chr(c) for c in range(0x30A2, 0x30F3)]
kanji = [chr(c) for c in range(0x4E00, 0x4E00 + 2500) if chr(c).encode("cp932", "ignore")]
morae = ("ア イ ウ エ オ カ キ ク ケ コ サ シ ス セ ソ タ チ ツ テ ト ナ ニ ヌ ネ ノ ハ ヒ フ ヘ ホ "
         "マ ミ ム メ モ ヤ ユ ヨ ラ リ ル レ ロ ワ ン ガ ギ グ ゲ ゴ ザ ジ ズ ゼ ゾ ダ デ ド バ ビ "
         "ブ ベ ボ パ ピ プ ペ ポ キャ キュ キョ シャ シュ ショ チャ チュ チョ ッ ー").split()
codes = [1] * 30 + [2] * 10 + [5, 6, 8, 12, 90, 91, 92, 99, 126, 127, 250, 400, 536, 700]
seen = set()
stems = []
with open(sys.argv[1], "w", encoding="utf-8") as out:
    n = 0
    while n < 800000:
        if stems and random.random() < 0.5:
            base = random.choice(stems)  # words that share a beginning with earlier ones
            surface = base + "".join(random.choice(kana + kanji) for _ in range(random.randint(1, 3)))
        else:
            pool = random.choice((kana, kata, kanji, kanji))
            surface = "".join(random.choice(pool) for _ in range(random.randint(1, 6)))
        if len(surface) > 12 or surface in seen:
            continue
        seen.add(surface)
        if len(stems) < 50000:
            stems.append(surface)
        reading = "".join(random.choice(morae) for _ in range(random.randint(1, 12)))
        reading = reading.lstrip("ッー") or "ア"
        pos = random.choice(codes)
        attrs = "-" if random.random() < 0.9 else "2:%d" % random.randint(1, 28)
        out.write("%s\t%s\t%d\t%d\t%s\t%d\n" % (surface, reading, random.randint(0, 5), pos,
                                                attrs, random.randint(0, 30000)))
        n += 1
PY
fi
echo "source: $source ($(wc -l < "$source") lines, $(stat -c %s "$source") bytes)"
start=$(date +%s.%N)
"$build/tools/kvxdic/kvxdic" compile "$source" "$work/out.dic" 2> "$work/compile.log" || { tail "$work/compile.log"; exit 1; }
end=$(date +%s.%N)
tail -n 1 "$work/compile.log"
printf 'compile: %s s wall, output %s bytes\n' "$(python3 -c "print('%.2f' % ($end - $start))")" \
  "$(stat -c %s "$work/out.dic")"
