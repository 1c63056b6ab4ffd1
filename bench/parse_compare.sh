#!/usr/bin/env bash
# Parses a 100 MB RDF/XML document and a 100 MB data-oriented XML document into a tree, each in a
# process of its own: qoxml_parse (our data tree), xmllint --noout (libxml2's tree) and DOMCount
# (Xerces-C's DOM), on the same files in the same run. Prints the best wall time of three runs and
# the peak memory (maximum resident set, /usr/bin/time -v) of each, and the ratios ours / peer
# (below 1 is faster or smaller). Usage: bench/parse_compare.sh [size in MB] [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

size_mb="${1:-100}"
runs="${2:-3}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoxml_parse >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 bench/parse_files.py "$work" "$size_mb"

# Best wall time in seconds and peak resident memory in KiB of a command over the runs; the command
# must succeed.
source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

check() {
    "$@" >/dev/null 2>"$work/err" || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
}

printf '%-14s %-9s %9s %11s %13s %13s\n' file program "time s" "peak MB" "time ratio" "memory ratio"
for file in ontology.rdf orders.xml; do
    path="$work/$file"
    check "$build/bench/qoxml_parse" "$path"
    check xmllint --noout "$path"
    check DOMCount "$path"
    read -r our_time our_mem < <(measure "$build/bench/qoxml_parse" "$path")
    read -r lint_time lint_mem < <(measure xmllint --noout "$path")
    read -r dom_time dom_mem < <(measure DOMCount "$path")
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
    mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
    printf '%-14s %-9s %9s %11s %13s %13s\n' "$file" ours "$our_time" "$(mb "$our_mem")" "" ""
    printf '%-14s %-9s %9s %11s %13s %13s\n' "" xmllint "$lint_time" "$(mb "$lint_mem")" \
        "$(ratio "$our_time" "$lint_time")" "$(ratio "$our_mem" "$lint_mem")"
    printf '%-14s %-9s %9s %11s %13s %13s\n' "" DOMCount "$dom_time" "$(mb "$dom_mem")" \
        "$(ratio "$our_time" "$dom_time")" "$(ratio "$our_mem" "$dom_mem")"
done
echo "Targets: time ratio below 1 against DOMCount and at most 1.5 against xmllint; memory ratio at most 2 against xmllint."
