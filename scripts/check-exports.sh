#!/usr/bin/env bash
# Compares the exported symbols of a built library with the expected list.
#   check-exports.sh <library (.so or .dll)> <expected-names-file>
set -euo pipefail
lib=$1
expected=$2
case "$lib" in
  *.dll)
    actual=$(i686-w64-mingw32-objdump -p "$lib" |
             awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[[:space:]]*\[/{print $NF} f&&/^$/{f=0}')
    ;;
  *)
    actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwiI]$/ {print $3}')
    ;;
esac
diff <(sort -u "$expected") <(printf '%s\n' "$actual" | sort -u) > /tmp/exports.diff || {
  echo "exports of $lib differ from $expected (< missing, > unexpected):"
  cat /tmp/exports.diff
  exit 1
}
echo "exports of $(basename "$lib"): $(printf '%s\n' "$actual" | sort -u | wc -l) names, as expected"
