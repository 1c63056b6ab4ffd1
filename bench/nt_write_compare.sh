#!/usr/bin/env bash
# Writes a model back as N-Triples beside the peers' whole runs on the same data: qordfwriters_write
# reads a generated file of the given number of triples and writes it through the frame buffer; its
# write alone is set beside serdi -i ntriples -o ntriples and rapper -i ntriples -o ntriples (whole
# processes, so the peers' figures include their parsing). Prints the best wall times of the runs,
# the peak memory (/usr/bin/time -v) and the ratios of our write to each peer's run.
# Usage: bench/nt_write_compare.sh [triples] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

triples="${1:-1000000}"
runs="${2:-1}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qordfwriters_write >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A class hierarchy (typed, labelled, below its parent: 3 triples a class), with a comment every
# thousand classes and a blank node per hundred, so that the recorded lines and labels are exercised.
source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"
class_hierarchy_nt "$work/model.nt" "$triples" 0 1

# Our write: the best write time of the runs, as the program reports it.
best_write=""
for _ in $(seq "$runs"); do
    "$build/bench/qordfwriters_write" "$work/model.nt" "$work/written.nt" >/dev/null 2>"$work/split"
    write="$(sed -n 's/.*write \([0-9.]*\) s.*/\1/p' "$work/split")"
    if [[ -z "$best_write" ]] || awk -v a="$write" -v b="$best_write" 'BEGIN { exit !(a < b) }'; then
        best_write="$write"
    fi
done
read -r _ our_mem < <(measure "$build/bench/qordfwriters_write" "$work/model.nt" "$work/written.nt")
cmp -s "$work/model.nt" "$work/written.nt" && same="byte-identical" || same="differs from the input"

printf '%-10s %9s %9s %11s\n' program "time s" "peak MB" "our write / run"
printf '%-10s %9s %9s %11s   %s triples, written text %s (%s)\n' "ours" "$best_write" "$(mb "$our_mem")" "" \
    "$triples" "$same" "$(cat "$work/split")"
read -r t m < <(measure serdi -q -i ntriples -o ntriples "$work/model.nt")
printf '%-10s %9s %9s %11s\n' serdi "$t" "$(mb "$m")" "$(ratio "$best_write" "$t")"
read -r t m < <(measure rapper -q -i ntriples -o ntriples "$work/model.nt")
printf '%-10s %9s %9s %11s\n' rapper "$t" "$(mb "$m")" "$(ratio "$best_write" "$t")"
echo "Target: our write no slower than the peer's whole run (ratio at most 1)."
