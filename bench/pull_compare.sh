#!/usr/bin/env bash
# Reads big documents without a tree, each run a process of its own: the SAX2 builder with an empty
# handler against libxml2's SAX2 parser with empty callbacks (and SAX2Count when installed), and a
# depth-first walk of the lazily scanned document against "xmllint --stream --noout". Files: the parse
# benchmark's RDF/XML and data-oriented documents of the size given, and a data-oriented one of ten
# times that size (pull only).
# Prints the median wall time of the runs, the peak memory (maximum resident set) and the ratios
# ours / peer. Usage: bench/pull_compare.sh [size in MB] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

size_mb="${1:-100}"
runs="${2:-3}"
build="${QO_BENCH_BUILD:-build/bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoxml_pull >/dev/null

# QO_BENCH_DATA names a folder that already holds the files (written once by bench/parse_files.py).
if [[ -n "${QO_BENCH_DATA:-}" ]]; then
    work="$QO_BENCH_DATA"
else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    /usr/bin/python3 bench/parse_files.py "$work" "$size_mb" --large
fi

# Median wall time in seconds and peak resident memory in KiB of a command over the runs.
measure() {
    local times=() peak=0 line rss
    for _ in $(seq "$runs"); do
        line="$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)"
        times+=("${line% *}")
        rss="${line#* }"
        ((rss > peak)) && peak="$rss"
    done
    echo "$(printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }') $peak"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
row() { printf '%-16s %-14s %8s %9s %8s %8s\n' "$@"; }

row file program "time s" "peak MB" "t ratio" "m ratio"
for file in ontology.rdf orders.xml orders-x10.xml; do
    path="$work/$file"
    read -r pull_t pull_m < <(measure "$build/bench/qoxml_pull" pull "$path")
    read -r lint_t lint_m < <(measure xmllint --stream --noout "$path")
    row "$file" "ours pull" "$pull_t" "$(mb "$pull_m")" "" ""
    row "" "xmllint stream" "$lint_t" "$(mb "$lint_m")" "$(ratio "$pull_t" "$lint_t")" "$(ratio "$pull_m" "$lint_m")"
    [[ "$file" == orders-x10.xml ]] && continue
    read -r sax_t sax_m < <(measure "$build/bench/qoxml_pull" sax2 "$path")
    read -r lsax_t lsax_m < <(measure "$build/bench/qoxml_pull" libxml2-sax2 "$path")
    row "" "ours SAX2" "$sax_t" "$(mb "$sax_m")" "" ""
    row "" "libxml2 SAX2" "$lsax_t" "$(mb "$lsax_m")" "$(ratio "$sax_t" "$lsax_t")" "$(ratio "$sax_m" "$lsax_m")"
    if command -v SAX2Count >/dev/null; then
        read -r xc_t xc_m < <(measure SAX2Count -n "$path")
        row "" "SAX2Count -n" "$xc_t" "$(mb "$xc_m")" "$(ratio "$sax_t" "$xc_t")" "$(ratio "$sax_m" "$xc_m")"
    fi
done
echo "Targets: SAX2 within 1.5x libxml2's time, pull within 2x xmllint's; peak memory below 64 MB and flat in size."
