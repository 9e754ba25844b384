#!/usr/bin/env bash
# Builds the default voice, build/data/voice.wdc, from the HTS voice in data/voices rendered
# with Open JTalk (or, with --source espeak, from espeak-ng's Japanese voice), and puts the
# source voice's licence beside it. Cached: nothing is done while the voice is newer than the
# builder and its source. Usage: data/build-voice.sh [--source hts|espeak] [--force]
set -euo pipefail
cd "$(dirname "$0")/.."
source=hts
force=0
while [ $# -gt 0 ]; do
  case "$1" in
    --source) source=${2:?--source needs hts or espeak}; shift 2 ;;
    --force) force=1; shift ;;
    *) echo "usage: data/build-voice.sh [--source hts|espeak] [--force]" >&2; exit 2 ;;
  esac
done
case "$source" in hts|espeak) ;; *) echo "build-voice: unknown source '$source'" >&2; exit 2 ;; esac

out=build/data/voice.wdc
htsvoice=data/voices/mei_normal.htsvoice
licence=data/voices/LICENSE_mei_normal.htsvoice
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build kvxvoice >/dev/null
builder=build/tools/kvxvoice/kvxvoice
mkdir -p build/data

stamp=build/data/voice.source
if [ "$force" = 0 ] && [ -f "$out" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$source" ] &&
   [ "$out" -nt "$builder" ] && [ "$out" -nt "$htsvoice" ]; then
  echo "voice: $out is up to date"
  exit 0
fi

echo "voice: building $out from the $source voice (about a minute)"
rm -f "$stamp"
"$builder" all --source "$source" --out "$out" --work build/data/voice-work \
  --htsvoice "$htsvoice" --report build/data/voice-coverage.txt
cp "$licence" build/data/
echo "$source" > "$stamp"
echo "voice: coverage report in build/data/voice-coverage.txt; licence in build/data/$(basename "$licence")"
