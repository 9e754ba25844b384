#!/usr/bin/env bash
# Builds the engine and runs the most complete path that works today on a sample.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build >/dev/null
build/tools/kvxdemo "$@"
