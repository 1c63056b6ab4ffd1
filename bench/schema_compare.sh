#!/usr/bin/env bash
# Loads a generated schema document of 10,000 simple types and validates a million values against
# them, in our components and in libxml2, each side in a process of its own (qoschema_values),
# alternating the sides so that both meet the same load. Prints the best times of the runs, the peak
# memory after the load and at the end, and the ratios ours / libxml2; the count of refused values
# must be the same on both sides. Usage: bench/schema_compare.sh [runs] [build folder]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

runs="${1:-3}"
build="${2:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoschema_values >/dev/null
program="$build/bench/qoschema_values"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$program" gen "$work"

declare -A best
for ((run = 0; run < runs; ++run)); do
  for side in ours libxml2; do
    while read -r key value; do
      current="${best[$side.$key]:-}"
      if [[ -z "$current" || "$key" == invalid || "$key" == peak* ]] ||
         awk -v a="$value" -v b="$current" 'BEGIN { exit !(a < b) }'; then
        best[$side.$key]="$value"
      fi
    done < <("$program" "$side" "$work")
  done
done

printf '%-14s %12s %12s %8s\n' measure ours libxml2 ratio
for key in load_ms validate_ms peak_load_kb peak_kb invalid; do
  ours="${best[ours.$key]}"
  theirs="${best[libxml2.$key]}"
  printf '%-14s %12s %12s %8s\n' "$key" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", b ? a / b : 0 }')"
done
if [[ "${best[ours.invalid]}" != "${best[libxml2.invalid]}" ]]; then
  echo "the sides refuse different numbers of values" >&2
  exit 1
fi
