#!/usr/bin/env bash
# Parses documents into a tree, each run a process of its own: qoxml_parse (our data tree) against
# xmllint --noout (libxml2's tree), and with QO_WITH_DOMCOUNT=1 also DOMCount (Xerces-C's DOM, a minute
# and more a run on these files). Files: a 100 MB RDF/XML
# ontology, a 60 MB OWL class hierarchy and a 100 MB data-oriented document (bench/parse_files.py).
# The runs alternate ours and the peer's, so that both meet the same load; each pair gives a ratio and
# the table shows the median of the pairs' ratios, the median times and the peak memory.
# Usage: bench/parse_compare.sh [size in MB] [pairs]   (QO_BENCH_DATA: a folder that holds the files)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

size_mb="${1:-100}"
pairs="${2:-5}"
build="${QO_BENCH_BUILD:-build/bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoxml_parse >/dev/null

if [[ -n "${QO_BENCH_DATA:-}" ]]; then
    work="$QO_BENCH_DATA"
else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
fi
[[ -f "$work/hierarchy.owl" && -f "$work/ontology.rdf" && -f "$work/orders.xml" ]] ||
    /usr/bin/python3 bench/parse_files.py "$work" "$size_mb" --owl
source bench/measure.sh

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# One run: prints "seconds KiB".
run_once() { /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1; }

# Alternating pairs of ours and a peer: prints our median time, peak KiB, the peer's, and the median of
# the pairs' time ratios.
paired() {
    local peer_name="$1" file="$2"
    shift 2
    local ours=() theirs=() ratios=() our_peak=0 their_peak=0 a b
    for _ in $(seq "$pairs"); do
        read -r a am < <(run_once "$build/bench/qoxml_parse" "$file")
        read -r b bm < <(run_once "$@" "$file")
        ours+=("$a")
        theirs+=("$b")
        ratios+=("$(ratio "$a" "$b")")
        ((am > our_peak)) && our_peak="$am"
        ((bm > their_peak)) && their_peak="$bm"
    done
    echo "$(printf '%s\n' "${ours[@]}" | median) $our_peak $(printf '%s\n' "${theirs[@]}" | median) $their_peak" \
        "$(printf '%s\n' "${ratios[@]}" | median)"
}

printf '%-14s %-9s %9s %9s %11s %13s\n' file peer "ours s" "peer s" "time ratio" "memory ratio"
for file in ontology.rdf hierarchy.owl orders.xml; do
    path="$work/$file"
    check "$build/bench/qoxml_parse" "$path"
    check xmllint --noout "$path"
    peers=("xmllint --noout")
    [[ "${QO_WITH_DOMCOUNT:-0}" == 1 ]] && command -v DOMCount >/dev/null && peers+=("DOMCount")
    for peer in "${peers[@]}"; do
        # shellcheck disable=SC2086
        read -r ot om pt pm r < <(paired "${peer%% *}" "$path" $peer)
        printf '%-14s %-9s %9s %9s %11s %13s\n' "$file" "${peer%% *}" "$ot" "$pt" "$r" "$(ratio "$om" "$pm")"
    done
done
echo "Target: at most 1.0x xmllint's time with memory no higher (memory ratio at most 1.0)."
