#!/usr/bin/env bash
# Cross-builds the libraries for 32-bit Windows with mingw-w64 and checks their export tables.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-win32}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake" >/dev/null
ninja -C "$build" >/dev/null
for lib in kvxphon kvxlang kvxwave kvxapi; do
  dll=$(find "$build" -name "$lib.dll" -o -name "lib$lib.dll" | head -n 1)
  if [ -f "$lib/exports.txt" ]; then
    [ -n "$dll" ] || { echo "$lib.dll was not built"; exit 1; }
    scripts/check-exports.sh "$dll" "$lib/exports.txt"
  fi
done
# The device libraries live together in vibrella/, each with its own list of exports.
for lib in vibrella vibrella2; do
  dll=$(find "$build" -name "$lib.dll" | head -n 1)
  [ -n "$dll" ] || { echo "$lib.dll was not built"; exit 1; }
  scripts/check-exports.sh "$dll" "vibrella/${lib}_exports.txt"
done
for program in Haltproc Saytext LaunchPrefs; do
  [ -n "$(find "$build" -name "$program.exe" | head -n 1)" ] || { echo "$program.exe was not built"; exit 1; }
done
