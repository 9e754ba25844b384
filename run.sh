#!/usr/bin/env bash
# Builds the engine, the default dictionary and voice (cached under build/data/), and speaks a
# Japanese sentence into out/kvxsay.wav through kvxapi:
#   ./run.sh ["今日はいい天気ですね。"]
# Before the speech, kvxdemo shows kvxlang writing phonetic symbol strings from sample words.
set -euo pipefail
cd "$(dirname "$0")"
sentence=${1:-今日はいい天気ですね。}
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build kvxdemo kvxsay kvxwavedic kvxvoice kvxread kvxdic kvxjdicdump >/dev/null
build/tools/kvxdemo

# The default voice (from the HTS voice Mei, CC BY 3.0) and the system dictionary.
data/build-voice.sh
data/build-system-dic.sh build
build/tools/kvxread "$sentence"

mkdir -p out
if [ -f build/data/system.dic ]; then
  build/tools/kvxsay --out out/kvxsay.wav "$sentence"
else
  echo "no system dictionary in build/data yet: speaking fixed sounds instead of the sentence"
  build/tools/kvxsay --out out/kvxsay.wav --phonetic "＃６４，＃１，＃５９．"
fi
echo "speech: $(pwd)/out/kvxsay.wav"
