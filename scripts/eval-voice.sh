#!/usr/bin/env bash
# Builds the engine and the default voice if needed, then compares the engine's speech with
# its source voice (Open JTalk + Mei) over ROHAN4600 sentences or a file of sentences:
#   scripts/eval-voice.sh [--rohan N | --sentences FILE] [--out DIR]
# Results on the standard output; WAVs and spectrograms in out/eval-voice/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build kvxsay kvxvoice >/dev/null
data/build-voice.sh
# Debian's python3 carries numpy (python3-numpy); a python3 earlier on the PATH may not.
exec /usr/bin/python3 scripts/eval-voice.py "$@"
