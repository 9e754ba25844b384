#!/usr/bin/env bash
# Builds everything and runs every test: a release build, the default voice, an
# address+undefined sanitizer build, a thread sanitizer build of the threaded tests, the export
# checks of the Linux and Windows libraries, a short run of every fuzz target, and the default
# system dictionary with the reading regression guard over ROHAN4600 and the accent guard over
# the JSUT development set (both skipped when ../shared/eval is absent).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=$(nproc)
started=$(date +%s)
# Stage banners carry the minutes spent so far, to keep an eye on the whole run's time.
stage() { echo "== $* [$(( ($(date +%s) - started) / 60 )) min]"; }

stage "release build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVX_BUILD_TESTS=ON >/dev/null
ninja -C build

# The default data comes before the tests, so that the tests over the real dictionary and
# voice run rather than skip.
stage "default voice (built from the HTS voice, cached in build/data/)"
data/build-voice.sh
build/tools/wavedic/kvxwavedic info build/data/voice.wdc >/dev/null
stage "system dictionary (built from NAIST-JDIC, cached in build/data/)"
data/build-system-dic.sh build

stage "release tests"
ctest --timeout 900 --test-dir build --output-on-failure -j "$jobs"
for lib in kvxphon kvxlang kvxwave kvxapi; do
  if [ -f "$lib/exports.txt" ]; then
    scripts/check-exports.sh "build/$lib/lib$lib.so" "$lib/exports.txt"
  fi
done

stage "address+undefined sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVX_SANITIZE=address,undefined -DKVX_BUILD_TESTS=ON >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1 ctest --timeout 900 --test-dir build-asan --output-on-failure -j "$jobs"

stage "thread sanitizer build (threaded tests)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_SANITIZE=thread -DKVX_BUILD_TESTS=ON >/dev/null
# Only the threaded test programs (and what they link) are built under TSan.
threaded=$(ninja -C build-tsan -t targets all | sed -n 's/^\([a-z_]*_threaded_tests\): .*/\1/p' | grep -v '^cmake_' | sort -u)
ninja -C build-tsan $threaded
ctest --timeout 900 --test-dir build-tsan --output-on-failure -j "$jobs" -L threads

stage "windows cross-build"
scripts/build-windows.sh

stage "fuzzers (short runs)"
scripts/run-fuzzers.sh "${FUZZ_SECONDS:-20}"

stage "readings (the ROHAN4600 regression guard)"
scripts/eval-readings.sh --guard build
stage "accents (the JSUT development set and its regression guard)"
scripts/eval-accent.sh --guard build
stage "numbers (the everyday number set and its regression guard)"
scripts/eval-numbers.sh --guard build
stage "all done"
