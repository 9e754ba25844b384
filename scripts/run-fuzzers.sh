#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address+undefined) and runs each for a while
# on its seed corpus. Usage: run-fuzzers.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVX_BUILD_FUZZERS=ON -DKVX_BUILD_TESTS=OFF -DKVX_SANITIZE=address,undefined >/dev/null
ninja -C "$build"
shopt -s nullglob
for target in "$build"/fuzz/*/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="fuzz/$(basename "$(dirname "$target")")/corpus"
  work="$build/corpus-$name"
  mkdir -p "$work"
  # Per-target options: the analysis target needs texts long enough to make the unit scanner
  # grow its window (2 KiB steps), which libFuzzer's default length control never reaches.
  options=()
  case "$name" in
    fuzz_kvxlang_analyze) options=(-len_control=0 -max_len=8192) ;;
  esac
  echo "-- $name (${seconds}s)"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "${options[@]}" "$work" \
    $( [ -d "$seeds" ] && echo "$seeds" ) \
    > "$build/$name.log" 2>&1 || { tail -n 60 "$build/$name.log"; exit 1; }
done
echo "fuzzers: clean"
