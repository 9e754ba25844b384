#!/usr/bin/env bash
# Builds the default system dictionary build/data/system.dic from Open JTalk's NAIST-JDIC, as
# Debian's package open-jtalk-mecab-naist-jdic installs it, and ships the dictionary's licence
# beside it. Results are cached under build/data/: a second run with the same source, rules
# and tables does nothing. A missing or corrupt source stops with a message naming the file;
# every output is written beside its final name and moved into place only when complete.
#
# usage: data/build-system-dic.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$build/data
src=${KVX_NAIST_JDIC_DIR:-/var/lib/mecab/dic/open-jtalk/naist-jdic}
licence=${KVX_NAIST_JDIC_COPYRIGHT:-/usr/share/doc/open-jtalk-mecab-naist-jdic/copyright}

fail() { echo "build-system-dic: $*" >&2; exit 1; }
step() { echo "== system dictionary: $*"; }

for f in "$src/sys.dic" "$src/matrix.bin"; do
  [ -r "$f" ] || fail "$f: missing (install the Debian package open-jtalk-mecab-naist-jdic: scripts/install-deps.sh)"
done
[ -r "$licence" ] || fail "$licence: missing (the licence of NAIST-JDIC must ship with the dictionary)"
command -v python3 >/dev/null || fail "python3 is needed (scripts/install-deps.sh)"
mkdir -p "$out"

# The cache key covers the source, the mapping rules, the converter, the committed tables and
# the compiler's sources.
key=$( { md5sum "$src/sys.dic" "$src/matrix.bin" | cut -d' ' -f1
         cat data/*.tsv data/generated/* tools/jdic/*.py tools/kvxdic/*.cpp \
             kvxlang/dict/system_dictionary_*.cpp 2>/dev/null | md5sum | cut -d' ' -f1; } | md5sum | cut -d' ' -f1)
if [ -f "$out/system.dic" ] && [ "$(cat "$out/system.stamp" 2>/dev/null)" = "$key" ]; then
  step "up to date ($out/system.dic)"
  exit 0
fi

step "building the dumper"
[ -f "$build/build.ninja" ] || fail "$build is not a configured build directory (run cmake first)"
ninja -C "$build" kvxjdicdump >/dev/null
dump_key=$(md5sum "$src/sys.dic" | cut -d' ' -f1)
if [ "$(cat "$out/naist-jdic.stamp" 2>/dev/null)" != "$dump_key" ] || [ ! -f "$out/naist-jdic.tsv" ]; then
  step "dumping $src/sys.dic"
  "$build/tools/jdic/kvxjdicdump" "$src/sys.dic" "$out/naist-jdic.tsv"
  echo "$dump_key" > "$out/naist-jdic.stamp"
fi

step "converting to dictionary source"
python3 tools/jdic/jdic_build.py source "$out/naist-jdic.tsv" "$src/matrix.bin" "$out/system.src"

# grep reads the whole list: with -q it would stop early, and under pipefail the ninja it
# cut off would fail the test.
if ninja -C "$build" -t targets all 2>/dev/null | grep '^kvxdic:' >/dev/null; then
  step "compiling $out/system.dic"
  ninja -C "$build" kvxdic >/dev/null
  # kvxdic writes under a temporary name and renames, so a failed compile keeps the old file;
  # words it cannot store are listed in the log and counted here.
  if ! "$build/tools/kvxdic/kvxdic" compile "$out/system.src" "$out/system.dic" 2> "$out/system.compile.log"; then
    tail -n 20 "$out/system.compile.log" >&2
    fail "kvxdic could not compile $out/system.src (log: $out/system.compile.log)"
  fi
  tail -n 1 "$out/system.compile.log"
  echo "  $(grep -c ': skipped: ' "$out/system.compile.log" || true) words skipped by the compiler (see $out/system.compile.log)"
  cp "$licence" "$out/NAIST-JDIC-COPYING.txt"
  echo "$key" > "$out/system.stamp"
  step "done: $out/system.dic (licence: $out/NAIST-JDIC-COPYING.txt)"
else
  cp "$licence" "$out/NAIST-JDIC-COPYING.txt"
  step "source ready in $out/system.src; the dictionary compiler kvxdic is not part of this build"
fi
