#!/usr/bin/env bash
# Builds the engine and its default system dictionary (build/data/system.dic, from NAIST-JDIC)
# and runs the most complete path that works today:
#  1. kvxlang writes phonetic symbol strings from sample word lists (kvxdemo);
#  2. kvxapi speaks a phonetic string of fixed sounds (a chime, a tone, a DTMF key) through
#     kvxwave into out/kvxsay.wav, from a small synthetic voice made by kvxwavedic.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build kvxdemo kvxsay kvxwavedic kvxread >/dev/null
data/build-system-dic.sh build
build/tools/kvxread 今日はいい天気ですね
build/tools/kvxdemo
mkdir -p out
build/tools/wavedic/kvxwavedic synth-test out/demo-voice.dic >/dev/null
build/tools/kvxsay --voice out/demo-voice.dic --out out/kvxsay.wav --phonetic "＃６４，＃１，＃５９．"
